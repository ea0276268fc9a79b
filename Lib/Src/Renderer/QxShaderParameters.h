#pragma once

#include "foundation/QxRefPtr.h"

#include <list>
#include <string>
#include <vector>

class QxShaderValue;
class QxTextureSampler;

// The uniform values and texture samplers of one drawing pass, by index, each with its name. A child set
// (a technique instance's pass) has its parent's names and shares its parent's value objects until it
// edits one (copy on write); its sampler lookups go on to the parent until it edits a sampler.
//
// Threads: the count is thread-safe; the contents are changed and read on one thread at a time (the load
// thread that builds a drawable before it is shared, then the main thread).
class QxShaderParameters : public QxRefCounted
{
public:
    // A root set with empty names and no values or samplers.
    QxShaderParameters(int samplerCount, int valueCount);
    // A child of `parent` (null: an empty set).
    explicit QxShaderParameters(QxShaderParameters* parent);
    QxShaderParameters(const QxShaderParameters&) = delete;
    QxShaderParameters& operator=(const QxShaderParameters&) = delete;
    ~QxShaderParameters() override;

    QxShaderParameters* getParent() const { return mParent.get(); }
    int32_t getVersion() const { return mVersion; }

    int getValueCount() const { return static_cast<int>(mValues.size()); }
    // `index` below getValueCount().
    const std::string& getValueName(int index) const;
    QxShaderValue* getValue(int index) const;
    // The first index of the name, -1 when none.
    int getValueIndex(const std::string& name) const;
    // Defines the value of an index (as a technique reader does). A per-draw value joins the refresh list
    // unless the name was already defined.
    void setValue(int index, const std::string& name, QxShaderValue* value);
    // Plugs another object in at an index; -1, or the object already there, changes nothing. `value` is not
    // null.
    void setValue(int index, QxShaderValue* value);
    // This set's own value of the index, copied from the parent's first when the set has none; null when
    // no set of the chain defines the index.
    QxShaderValue* editValue(int index);
    // The values the renderer recomputes per draw, in the order they were added.
    const std::list<QxShaderValue*>& getRefreshList() const { return mRefreshList; }

    int getSamplerCount() const { return static_cast<int>(mSamplers.size()); }
    const std::string& getSamplerName(int unit) const;
    // The first index of the name, -1 when none.
    int getSamplerIndex(const std::string& name) const;
    void setSampler(int unit, const std::string& name, QxTextureSampler* sampler);
    // The unit's sampler of the nearest set of the chain that holds one, or null.
    QxTextureSampler* getSampler(int unit) const;
    // This set's own sampler of the unit, copied from the chain's first; a new default sampler when no set
    // of the chain holds one.
    QxTextureSampler* editSampler(int unit);

private:
    QxRefPtr<QxShaderParameters> mParent;
    int32_t mVersion = 0;
    std::vector<std::string> mSamplerNames;
    std::vector<QxRefPtr<QxTextureSampler>> mSamplers;
    std::vector<std::string> mValueNames;
    std::vector<QxRefPtr<QxShaderValue>> mValues;
    std::list<QxShaderValue*> mRefreshList;
    std::vector<bool> mOwned;
};
