#pragma once

#include "cameramodifiers/QxCameraModifier.h"
#include "foundation/QxVector.h"

// Keeps the camera between a minimum and a maximum distance from a centre, moving it along the line from
// the centre. A camera exactly at the centre has no such line: it is left where it is (false), so that a
// degenerate orbit never turns the camera's position into NaN.
class QxDistanceGuard : public QxCameraModifier
{
public:
    QxDistanceGuard() = default;
    QxDistanceGuard(const QxVec3f& centre, float minimum, float maximum)
        : mCentre(centre), mMinimumDistance(minimum), mMaximumDistance(maximum)
    {}

    void setCentre(const QxVec3f& centre) { mCentre = centre; }
    void setMinimumDistance(float distance) { mMinimumDistance = distance; }
    void setMaximumDistance(float distance) { mMaximumDistance = distance; }
    const QxVec3f& getCentre() const { return mCentre; }
    float getMinimumDistance() const { return mMinimumDistance; }
    float getMaximumDistance() const { return mMaximumDistance; }

    bool apply(QxCameraState& state) override;

private:
    QxVec3f mCentre;
    float mMinimumDistance = 0.0f;
    float mMaximumDistance = 9999999.0f;
};
