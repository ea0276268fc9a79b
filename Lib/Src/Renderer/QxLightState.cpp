/*
 * Copies a light's values but not its values-changed flag: a new copy starts with it cleared, an
 * assigned one keeps its own.
 */
#include "Renderer/QxLightState.h"

QxLightState::QxLightState(const QxLightState& other) : QxObject(other), mValuesChanged(false)
{
    *this = other;
}

// A new light value has to be added here; the copy constructor relies on this operator.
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
    return *this;
}
