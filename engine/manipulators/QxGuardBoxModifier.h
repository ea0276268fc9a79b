#pragma once

#include "cameramodifiers/QxCameraModifier.h"
#include "foundation/QxVector.h"

#include <string>

// Keeps the camera inside an axis-aligned box of the scene. What happens at a wall is the policy's:
// "Slide" clamps each coordinate into the box; "Stop" puts the camera back where it was before the event
// (the owner writes that position before each event); "StopZ" does so only for a height outside the box and
// clamps x and y otherwise. With the margin on, the x and y walls move out by the camera's height above the
// floor (at most the margin limit), so a camera higher up may look past the edge. In look-at mode the box
// bounds the ground point the camera looks at instead of the camera: the box is shifted horizontally by the
// distance from the camera to where its view ray (at least 45 degrees down) meets the box floor.
//
// A box whose diagonal is not longer than 1 unit constrains nothing. The orientation is never changed.
class QxGuardBoxModifier : public QxCameraModifier
{
public:
    enum Policy
    {
        eSlide = 0,
        eStop = 1,
        eStopZ = 2
    };

    QxGuardBoxModifier() = default;
    QxGuardBoxModifier(const QxVec3f& min, const QxVec3f& max, int policy);

    // The corners are kept as given (not reordered).
    void setBox(const QxVec3f& min, const QxVec3f& max);
    void getBox(QxVec3f& min, QxVec3f& max) const;
    bool isValid() const { return mValid; }
    // The corners in use: the box, or the box shifted in look-at mode by the last apply().
    void getActiveBox(QxVec3f& min, QxVec3f& max) const;

    void setMarginEnabled(bool enabled) { mMarginEnabled = enabled; }
    void setMarginLimit(float limit) { mMarginLimit = limit; }
    // Turning it off puts the box in use back to the configured one.
    void setLookAtMode(bool on);
    bool isLookAtMode() const { return mLookAtMode; }
    // "Slide", "Stop" or "StopZ" (case matters); any other name is logged and the policy kept. False then.
    bool setPolicy(const std::string& name);
    void setPolicy(Policy policy) { mPolicy = policy; }
    int getPolicy() const { return mPolicy; }
    // Where "Stop" and "StopZ" put the camera back.
    void setPreviousPosition(const QxVec3f& position) { mPreviousPosition = position; }
    const QxVec3f& getPreviousPosition() const { return mPreviousPosition; }

    bool apply(QxCameraState& state) override;

private:
    void updateLookAtBox(const QxCameraState& state);

    QxVec3f mBoxMin;
    QxVec3f mBoxMax;
    QxVec3f mActiveMin;
    QxVec3f mActiveMax;
    QxVec3f mPreviousPosition;
    float mMarginLimit = 0.0f;
    bool mMarginEnabled = false;
    bool mValid = false;
    bool mLookAtMode = false;
    int mPolicy = eSlide;
};
