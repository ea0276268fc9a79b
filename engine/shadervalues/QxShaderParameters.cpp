/*
 * Keeps a pass's uniform values and samplers in index-aligned arrays and links sets into a parent
 * chain. A child copies the parent's value references when it is built, so value reads stay local,
 * while an empty sampler slot makes the lookup walk up the chain. An edit first makes the parent's
 * entry its own and then copies it down. The set's version moves when a slot changes, not when the
 * object inside is written.
 */
#include "shadervalues/QxShaderParameters.h"

#include "shadervalues/QxShaderValue.h"
#include "textures/QxTextureSampler.h"

#include <algorithm>

namespace {

const std::string mscNoName;

// A negative count becomes 0; cast directly to size_t, -1 would ask the vectors for an enormous
// size.
size_t countOf(int count)
{
    return static_cast<size_t>(std::max(count, 0));
}

int indexOf(const std::vector<std::string>& names, const std::string& name)
{
    auto found = std::find(names.begin(), names.end(), name);
    return found != names.end() ? static_cast<int>(found - names.begin()) : -1;
}

} // namespace

QxShaderParameters::QxShaderParameters(int samplerCount, int valueCount)
    : QxRefCounted(true), mSamplerNames(countOf(samplerCount)), mSamplers(countOf(samplerCount)),
      mValueNames(countOf(valueCount)), mValues(countOf(valueCount)), mOwned(countOf(valueCount), false)
{}

QxShaderParameters::QxShaderParameters(QxShaderParameters* parent) : QxRefCounted(true), mParent(parent)
{
    if (!parent)
        return;
    mSamplerNames = parent->mSamplerNames;
    // Slots are sized but left null, which is what sends getSampler on to the parent.
    mSamplers.resize(parent->mSamplers.size());
    mValueNames = parent->mValueNames;
    mValues = parent->mValues;
    // Names, values and this list are a snapshot: a value the parent replaces later does not show
    // here, whereas a sampler it sets later does while the slot here is empty.
    mRefreshList = parent->mRefreshList;
    mOwned.assign(mValues.size(), false);
}

QxShaderParameters::~QxShaderParameters() = default;

const std::string& QxShaderParameters::getValueName(int index) const
{
    return validValue(index) ? mValueNames[static_cast<size_t>(index)] : mscNoName;
}

QxShaderValue* QxShaderParameters::getValue(int index) const
{
    return validValue(index) ? mValues[static_cast<size_t>(index)].get() : nullptr;
}

int QxShaderParameters::getValueIndex(const std::string& name) const
{
    return indexOf(mValueNames, name);
}

bool QxShaderParameters::ownsValue(int index) const
{
    return validValue(index) && mOwned[static_cast<size_t>(index)];
}

void QxShaderParameters::setValue(int index, const std::string& name, QxShaderValue* value)
{
    if (!validValue(index))
        return;
    // The name has to be looked up before it is stored below, or it would be found each time and
    // no per-draw value would be listed.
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
    if (!validValue(index) || !value)
        return;
    const size_t i = static_cast<size_t>(index);
    QxShaderValue* old = mValues[i].get();
    // Plugging in the object shared from the parent also returns here, so the slot stays unowned
    // and a later editValue still copies.
    if (old == value)
        return;
    // The list holds raw pointers, so the old object is taken out before the slot drops its
    // reference, which may be the last one.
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
    if (!validValue(index))
        return nullptr;
    const size_t i = static_cast<size_t>(index);
    // Further edits get the same object back without moving the set's version; byte changes show
    // in the value's own version.
    if (mOwned[i])
        return mValues[i].get();
    // A root owns every value it defined, so an index it does not own was never defined: nothing to copy.
    QxShaderValue* source = mParent ? mParent->editValue(index) : nullptr;
    if (!source)
        return nullptr;
    // The copy is a plain value and stays out of the refresh list: an edited engine constant is no longer
    // recomputed while drawing.
    mValues[i] = new QxShaderValue(*source);
    mOwned[i] = true;
    ++mVersion;
    return mValues[i].get();
}

const std::string& QxShaderParameters::getSamplerName(int unit) const
{
    return validUnit(unit) ? mSamplerNames[static_cast<size_t>(unit)] : mscNoName;
}

int QxShaderParameters::getSamplerIndex(const std::string& name) const
{
    return indexOf(mSamplerNames, name);
}

void QxShaderParameters::setSampler(int unit, const std::string& name, QxTextureSampler* sampler)
{
    if (!validUnit(unit))
        return;
    mSamplerNames[static_cast<size_t>(unit)] = name;
    // A null sampler empties the slot, so a child falls back to its parent's.
    mSamplers[static_cast<size_t>(unit)] = sampler;
    ++mVersion;
}

QxTextureSampler* QxShaderParameters::getOwnSampler(int unit) const
{
    return validUnit(unit) ? mSamplers[static_cast<size_t>(unit)].get() : nullptr;
}

QxTextureSampler* QxShaderParameters::getSampler(int unit) const
{
    if (!validUnit(unit))
        return nullptr;
    // A child has its parent's sampler count, so the unit is valid all the way up.
    for (const QxShaderParameters* set = this; set; set = set->mParent.get())
        if (QxTextureSampler* sampler = set->mSamplers[static_cast<size_t>(unit)].get())
            return sampler;
    return nullptr;
}

QxTextureSampler* QxShaderParameters::editSampler(int unit)
{
    if (!validUnit(unit))
        return nullptr;
    QxRefPtr<QxTextureSampler>& own = mSamplers[static_cast<size_t>(unit)];
    if (own)
        return own.get();
    // With a parent the source is not null, because a root without a sampler creates a default
    // one.
    QxTextureSampler* source = mParent ? mParent->editSampler(unit) : nullptr;
    own = source ? new QxTextureSampler(*source) : new QxTextureSampler();
    ++mVersion;
    return own.get();
}
