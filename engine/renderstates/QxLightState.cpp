/*
 * Holds one light's parameters and passes them on to the shader values bound to it. Binding fills
 * a slot; updateShaderValues then hands each parameter to the slot of its kind. Copying a light
 * carries its parameters but not its bindings, so a copy has to be bound anew.
 */
#include "renderstates/QxLightState.h"

#include "shadervalues/QxShaderValue.h"
#include "textures/QxTextureSampler.h"

QxLightState::QxLightState() : mSpotSampler(new QxTextureSampler()) {}

QxLightState::QxLightState(const QxLightState& other) : QxObject(other), mValuesChanged(false)
{
    *this = other;
}

// Leaves the target's bound values, changed flag and base class part untouched. The copy
// constructor also relies on this list, so a new parameter must be added here or copies lose it.
QxLightState& QxLightState::operator=(const QxLightState& other)
{
    mIndex = other.mIndex;
    mAmbient = other.mAmbient;
    mDiffuse = other.mDiffuse;
    mSpecular = other.mSpecular;
    mEmission = other.mEmission;
    mPosition = other.mPosition;
    mDirection = other.mDirection;
    mConstAtt = other.mConstAtt;
    mLinAtt = other.mLinAtt;
    mQuadAtt = other.mQuadAtt;
    mExponent = other.mExponent;
    mCutoff = other.mCutoff;
    mEnabled = other.mEnabled;
    mSpotSampler = other.mSpotSampler;
    return *this;
}

QxLightState::~QxLightState() = default;

QxShaderValue* QxLightState::getBoundValue(int which) const
{
    return which >= 0 && which < eBoundValueCount ? mBoundValues[which].get() : nullptr;
}

void QxLightState::setBoundValue(int which, QxShaderValue* value)
{
    // An index out of range is ignored here and reads back as null from getBoundValue.
    if (which >= 0 && which < eBoundValueCount)
        mBoundValues[which] = value;
}

void QxLightState::updateShaderValues()
{
    mValuesChanged = true;
    // The last argument is the number of components: four for the position and the colours, three
    // for the direction, one for a scalar. An unbound slot passes a null pointer.
    QxShaderValue::storeStateField(mBoundValues[ePositionValue].get(), mPosition.data(), 4);
    QxShaderValue::storeStateField(mBoundValues[eDirectionValue].get(), mDirection.data(), 3);
    QxShaderValue::storeStateField(mBoundValues[eAmbientValue].get(), mAmbient.data(), 4);
    QxShaderValue::storeStateField(mBoundValues[eDiffuseValue].get(), mDiffuse.data(), 4);
    QxShaderValue::storeStateField(mBoundValues[eSpecularValue].get(), mSpecular.data(), 4);
    QxShaderValue::storeStateField(mBoundValues[eEmissionValue].get(), mEmission.data(), 4);
    QxShaderValue::storeStateField(mBoundValues[eExponentValue].get(), &mExponent, 1);
    QxShaderValue::storeStateField(mBoundValues[eCutoffValue].get(), &mCutoff, 1);
    QxShaderValue::storeStateField(mBoundValues[eConstAttValue].get(), &mConstAtt, 1);
    QxShaderValue::storeStateField(mBoundValues[eLinAttValue].get(), &mLinAtt, 1);
    QxShaderValue::storeStateField(mBoundValues[eQuadAttValue].get(), &mQuadAtt, 1);
}
