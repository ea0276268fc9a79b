/*
 * Holds a pass's material values and carries them into the shader values bound by a back end. The
 * setters change only the fields, so a change reaches the bound values when updateShaderValues()
 * runs. Every construction, copying included, draws a serial from one shared counter, while
 * assignment leaves the serial alone.
 */
#include "renderstates/QxMaterialState.h"

#include "shadervalues/QxShaderValue.h"

#include <atomic>

namespace {
// Atomic, so states made on several threads at once still get distinct serials.
std::atomic<std::uint64_t> gNextMaterialSerial{0};
}

QxMaterialState::QxMaterialState() : mSerial(gNextMaterialSerial++) {}

QxMaterialState::QxMaterialState(const QxMaterialState& other) : QxObject(other), mSerial(gNextMaterialSerial++)
{
    *this = other;
}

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

QxShaderValue* QxMaterialState::getBoundValue(int which) const
{
    return which >= 0 && which < eBoundValueCount ? mBoundValues[which].get() : nullptr;
}

void QxMaterialState::setBoundValue(int which, QxShaderValue* value)
{
    if (which >= 0 && which < eBoundValueCount)
        mBoundValues[which] = value;
}

void QxMaterialState::updateShaderValues()
{
    mValuesChanged = true;
    QxShaderValue::storeStateField(mBoundValues[eAmbientValue].get(), mAmbient.data(), 4);
    QxShaderValue::storeStateField(mBoundValues[eDiffuseValue].get(), mDiffuse.data(), 4);
    QxShaderValue::storeStateField(mBoundValues[eSpecularValue].get(), mSpecular.data(), 4);
    QxShaderValue::storeStateField(mBoundValues[eEmissionValue].get(), mEmission.data(), 4);
    QxShaderValue::storeStateField(mBoundValues[eShininessValue].get(), &mShininess, 1);
    QxShaderValue::storeStateField(mBoundValues[eTexEnvCombineValue].get(), &mTexEnvCombine, 1);
}
