#pragma once

#include "foundation/QxRefPtr.h"

#include <string>
#include <vector>

class QxShaderValue;
class QxTextureSampler;

// The uniform values and texture samplers of one drawing pass, by index, each with its name. A child set (a
// technique instance's pass) has its parent's names and shares its parent's value objects until it edits
// one (copy on write); its sampler lookups go on to the parent until it edits a sampler.
//
// Threads: the count is thread-safe (techniques are built on load threads); the contents are changed and
// read on the main thread, during update and draw.
class QxShaderParameters : public QxRefCounted
{
public:
    // A root set: empty names, no values or samplers, nothing owned.
    QxShaderParameters(int samplerCount, int valueCount);
    // A child of `parent`: its counts and names, its value objects (shared, not owned) and its refresh list,
    // and no samplers of its own. A null parent gives an empty set.
    explicit QxShaderParameters(QxShaderParameters* parent);
    QxShaderParameters(const QxShaderParameters&) = delete;
    QxShaderParameters& operator=(const QxShaderParameters&) = delete;
    ~QxShaderParameters() override;

    QxShaderParameters* getParent() const { return mParent.get(); }
    // Grows on every change of a value or sampler of this set; back ends compare it with what they uploaded.
    int getVersion() const { return mVersion; }

    int getValueCount() const { return static_cast<int>(mValues.size()); }
    // "" and null for an index outside the count.
    const std::string& getValueName(int index) const;
    QxShaderValue* getValue(int index) const;
    // The first index of the name, -1 when none.
    int getValueIndex(const std::string& name) const;
    // Defines the value of an index, as the technique reader does: stores the name and the value and owns
    // it. A per-draw value joins the refresh list unless the set already had the name. An index outside the
    // count is ignored.
    void setValue(int index, const std::string& name, QxShaderValue* value);
    // Plugs another object in at an index and owns it; the old object leaves the refresh list and a per-draw
    // new one joins it. -1, an index outside the count, a null value or the object already there change
    // nothing.
    void setValue(int index, QxShaderValue* value);
    // The set's own value of the index, which the caller may change: when the set does not own one yet, the
    // parent's (made its own first, up the chain) is copied into a plain value that this set then owns. Null
    // when no set of the chain defines the index, or for an index outside the count.
    QxShaderValue* editValue(int index);
    // The per-draw values the renderer refreshes before drawing, in the order they were added.
    const std::vector<QxShaderValue*>& getRefreshList() const { return mRefreshList; }
    // Whether the set defined or replaced the value of the index itself.
    bool ownsValue(int index) const;

    int getSamplerCount() const { return static_cast<int>(mSamplers.size()); }
    // "" for a unit outside the count.
    const std::string& getSamplerName(int unit) const;
    // The first unit of the name, -1 when none.
    int getSamplerIndex(const std::string& name) const;
    // Defines the sampler of a unit; a unit outside the count is ignored.
    void setSampler(int unit, const std::string& name, QxTextureSampler* sampler);
    // Where the set keeps the samplers it holds itself (getSamplerCount() slots), for fetching ahead of a draw.
    const void* getOwnSamplerSlots() const { return mSamplers.data(); }
    // The sampler this set holds itself, null when it takes the parent's.
    QxTextureSampler* getOwnSampler(int unit) const;
    // The sampler used for drawing: the first one held walking up from this set; null when none holds one.
    QxTextureSampler* getSampler(int unit) const;
    // The set's own sampler of the unit, which the caller may change: when the set holds none, the parent's
    // (made its own first, up the chain) is copied; a root without one makes a default sampler. Null only for
    // a unit outside the count.
    QxTextureSampler* editSampler(int unit);

private:
    bool validValue(int index) const { return index >= 0 && index < getValueCount(); }
    bool validUnit(int unit) const { return unit >= 0 && unit < getSamplerCount(); }

    QxRefPtr<QxShaderParameters> mParent;
    int mVersion = 0;
    std::vector<std::string> mSamplerNames;
    std::vector<QxRefPtr<QxTextureSampler>> mSamplers;
    std::vector<std::string> mValueNames;
    std::vector<QxRefPtr<QxShaderValue>> mValues;
    std::vector<QxShaderValue*> mRefreshList;
    std::vector<bool> mOwned;
};
