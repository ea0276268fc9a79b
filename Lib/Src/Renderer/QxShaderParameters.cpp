/*
 * Keeps the values and samplers of a pass in parallel arrays whose sizes are fixed at
 * construction, so one index is good for the whole parent chain. Values are shared by copying the
 * parent's references into the child, with mOwned telling shared from own; samplers are left empty
 * in the child and found by walking up. The version counts objects put in or replaced here, not
 * changes to the bytes inside a value.
 */
#include "Renderer/QxShaderParameters.h"

#include "Renderer/QxShaderValue.h"
#include "Renderer/QxTextureSampler.h"

#include <algorithm>
#include <cassert>

QxShaderParameters::QxShaderParameters(int samplerCount, int valueCount)
    : QxRefCounted(true), mSamplerNames(static_cast<size_t>(std::max(samplerCount, 0))),
      mSamplers(static_cast<size_t>(std::max(samplerCount, 0))),
      mValueNames(static_cast<size_t>(std::max(valueCount, 0))),
      mValues(static_cast<size_t>(std::max(valueCount, 0))),
      mOwned(static_cast<size_t>(std::max(valueCount, 0)), false)
{}

QxShaderParameters::QxShaderParameters(QxShaderParameters* parent) : QxRefCounted(true), mParent(parent)
{
    if (!parent)
        return;
    // Names and value references are taken as they are now: a value set on the parent later is not
    // seen by getValue here. The sampler slots get the parent's size but stay null, which is what
    // sends getSampler on to the parent.
    mSamplerNames = parent->mSamplerNames;
    mSamplers.resize(parent->mSamplers.size());
    mValueNames = parent->mValueNames;
    mValues = parent->mValues;
    mOwned.assign(mValues.size(), false);
    mRefreshList = parent->mRefreshList;
}

QxShaderParameters::~QxShaderParameters() = default;

const std::string& QxShaderParameters::getValueName(int index) const
{
    assert(index >= 0 && index < getValueCount());
    return mValueNames[static_cast<size_t>(index)];
}

QxShaderValue* QxShaderParameters::getValue(int index) const
{
    assert(index >= 0 && index < getValueCount());
    return mValues[static_cast<size_t>(index)].get();
}

int QxShaderParameters::getValueIndex(const std::string& name) const
{
    auto found = std::find(mValueNames.begin(), mValueNames.end(), name);
    return found != mValueNames.end() ? static_cast<int>(found - mValueNames.begin()) : -1;
}

void QxShaderParameters::setValue(int index, const std::string& name, QxShaderValue* value)
{
    assert(index >= 0 && index < getValueCount());
    // The name has to be looked up before it is stored below, otherwise it would always be found
    // and no per-draw value would join the list.
    if (getValueIndex(name) == -1 && value && value->isPerDraw())
        mRefreshList.push_back(value);
    const size_t i = static_cast<size_t>(index);
    mValueNames[i] = name;
    mValues[i] = value;
    mOwned[i] = true;
    ++mVersion;
}

void QxShaderParameters::setValue(int index, QxShaderValue* value)
{
    // Lets a caller pass the result of getValueIndex straight on, even when the name was not
    // found.
    if (index == -1)
        return;
    assert(index >= 0 && index < getValueCount() && value);
    const size_t i = static_cast<size_t>(index);
    QxShaderValue* old = mValues[i].get();
    // Ownership is left alone here: plugging in the object already shared with the parent keeps it
    // shared, and a later editValue still copies it.
    if (old == value)
        return;
    // The list holds plain pointers, so the old value leaves it before the slot lets go of its
    // reference.
    auto found = std::find(mRefreshList.begin(), mRefreshList.end(), old);
    if (found != mRefreshList.end())
        mRefreshList.erase(found);
    if (value->isPerDraw())
        mRefreshList.push_back(value);
    mValues[i] = value;
    mOwned[i] = true;
    ++mVersion;
}

QxShaderValue* QxShaderParameters::editValue(int index)
{
    assert(index >= 0 && index < getValueCount());
    const size_t i = static_cast<size_t>(index);
    if (mOwned[i])
        return mValues[i].get();
    // The recursion stops at the nearest set that owns the index, and each set on the way back
    // gets its own copy. In a chain copy, instance, technique, editing the copy therefore makes
    // the instance own a value too. The new object is a plain value, so it is not added to the
    // refresh list.
    QxShaderValue* source = mParent ? mParent->editValue(index) : nullptr;
    if (!source)
        return nullptr;
    mValues[i] = new QxShaderValue(*source);
    mOwned[i] = true;
    ++mVersion;
    return mValues[i].get();
}

const std::string& QxShaderParameters::getSamplerName(int unit) const
{
    assert(unit >= 0 && unit < getSamplerCount());
    return mSamplerNames[static_cast<size_t>(unit)];
}

int QxShaderParameters::getSamplerIndex(const std::string& name) const
{
    auto found = std::find(mSamplerNames.begin(), mSamplerNames.end(), name);
    return found != mSamplerNames.end() ? static_cast<int>(found - mSamplerNames.begin()) : -1;
}

void QxShaderParameters::setSampler(int unit, const std::string& name, QxTextureSampler* sampler)
{
    assert(unit >= 0 && unit < getSamplerCount());
    mSamplerNames[static_cast<size_t>(unit)] = name;
    mSamplers[static_cast<size_t>(unit)] = sampler;
    ++mVersion;
}

QxTextureSampler* QxShaderParameters::getSampler(int unit) const
{
    assert(unit >= 0 && unit < getSamplerCount());
    for (const QxShaderParameters* set = this; set; set = set->mParent.get())
        if (QxTextureSampler* sampler = set->mSamplers[static_cast<size_t>(unit)].get())
            return sampler;
    return nullptr;
}

QxTextureSampler* QxShaderParameters::editSampler(int unit)
{
    assert(unit >= 0 && unit < getSamplerCount());
    QxRefPtr<QxTextureSampler>& own = mSamplers[static_cast<size_t>(unit)];
    if (own)
        return own.get();
    // Works up the chain like editValue, but a root without a sampler makes a default one, so each
    // set passed on the way ends up holding its own.
    QxTextureSampler* source = mParent ? mParent->editSampler(unit) : nullptr;
    own = source ? new QxTextureSampler(*source) : new QxTextureSampler();
    ++mVersion;
    return own.get();
}
