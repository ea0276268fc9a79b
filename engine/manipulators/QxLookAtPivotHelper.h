#pragma once

#include "camera/QxCameraHelper.h"

// Turns the camera towards the pivot: its pitch (within the pitch limits), its heading, or both. The
// heading is left alone when the pivot is straight above or below. A camera standing on the pivot has no
// direction to look in and is left alone.
class QxLookAtPivotHelper : public QxCameraHelper
{
public:
    QxLookAtPivotHelper(bool lookPitch, bool lookHeading) : mLookPitch(lookPitch), mLookHeading(lookHeading) {}

    // Radians, the elevation of the line of sight (negative below the horizon).
    void setPitchLimits(float min, float max)
    {
        mMinPitch = min;
        mMaxPitch = max;
    }

    bool apply(QxCameraState& state) override;

private:
    bool mLookPitch;
    bool mLookHeading;
    float mMinPitch = -1.57079633f;
    float mMaxPitch = 1.57079633f;
};
