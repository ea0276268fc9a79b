/*
 * Keeps lights in fixed slots next to a count that setLight() raises but never lowers.
 */
#include "renderstates/QxLightingState.h"

#include "renderstates/QxLightState.h"

QxLightingState::QxLightingState() = default;

QxLightingState::QxLightingState(const QxLightingState& other)
    : QxObject(other), mAmbientIntensity(other.mAmbientIntensity), mEnabled(other.mEnabled),
      mNumLights(other.mNumLights)
{}

QxLightingState& QxLightingState::operator=(const QxLightingState& other)
{
    mAmbientIntensity = other.mAmbientIntensity;
    mEnabled = other.mEnabled;
    mNumLights = other.mNumLights;
    return *this;
}

QxLightingState::~QxLightingState() = default;

QxLightState* QxLightingState::getLight(int index) const
{
    if (index < 0 || index >= mscMaxLights)
        return nullptr;
    return mLights[index].get();
}

bool QxLightingState::setLight(int index, QxLightState* light)
{
    if (index < 0 || index >= mscMaxLights)
        return false;
    mLights[index] = light;
    // Storing into slot 3 of a new state makes the count 4 while slots 0 to 2 are still null.
    // Storing null raises the count in the same way.
    if (index >= mNumLights)
        mNumLights = index + 1;
    return true;
}
