/*
 * Holds material values and pushes them into the shader values bound to them. Slots are filled
 * with setBoundValue, and updateShaderValues then writes every bound slot; an empty slot is
 * skipped.
 */
#include "Renderer/QxMaterialState.h"

#include "Renderer/QxShaderValue.h"

namespace {

// Back ends see a change of a bound value by its version; the material advances it by two.
void store(QxShaderValue* value, const float* data, int count)
{
    if (!value)
        return;
    value->setFloats(data, count);
    value->incrementVersion();
}

} // namespace

QxMaterialState::QxMaterialState() = default;

// The bound shader values are left out of the copy, so updating a copy does not write into the
// original's. A new material value must be added both here and in the assignment.
QxMaterialState::QxMaterialState(const QxMaterialState& other)
    : QxObject(other), mAmbient(other.mAmbient), mDiffuse(other.mDiffuse), mSpecular(other.mSpecular),
      mEmission(other.mEmission), mShininess(other.mShininess), mTexEnvCombine(other.mTexEnvCombine),
      mEnabled(other.mEnabled)
{}

QxMaterialState& QxMaterialState::operator=(const QxMaterialState& other)
{
    mAmbient = other.mAmbient;
    mDiffuse = other.mDiffuse;
    mSpecular = other.mSpecular;
    mEmission = other.mEmission;
    mShininess = other.mShininess;
    mTexEnvCombine = other.mTexEnvCombine;
    mEnabled = other.mEnabled;
    return *this;
}

QxMaterialState::~QxMaterialState() = default;

// Null for an index out of range as well as for an empty slot.
QxShaderValue* QxMaterialState::getBoundValue(int which) const
{
    return which >= 0 && which < eBoundValueCount ? mBoundValues[which].get() : nullptr;
}

// An index out of range is ignored; null empties the slot.
void QxMaterialState::setBoundValue(int which, QxShaderValue* value)
{
    if (which >= 0 && which < eBoundValueCount)
        mBoundValues[which] = value;
}

// Writes the colours as four floats each, and shininess and texEnvCombine as one. All are written
// whether or not they changed.
void QxMaterialState::updateShaderValues()
{
    mValuesChanged = true;
    store(mBoundValues[eAmbientValue].get(), mAmbient.data(), 4);
    store(mBoundValues[eDiffuseValue].get(), mDiffuse.data(), 4);
    store(mBoundValues[eSpecularValue].get(), mSpecular.data(), 4);
    store(mBoundValues[eEmissionValue].get(), mEmission.data(), 4);
    store(mBoundValues[eShininessValue].get(), &mShininess, 1);
    store(mBoundValues[eTexEnvCombineValue].get(), &mTexEnvCombine, 1);
}
