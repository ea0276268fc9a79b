#pragma once

#include "cameramodifiers/QxCameraModifier.h"
#include "foundation/QxQuaternion.h"
#include "foundation/QxVector.h"

// Base of the gesture modifiers that move the camera about a pivot (an orbit, a pinch, a turn towards it).
// Nothing is done before a pivot is set.
class QxCameraHelper : public QxCameraModifier
{
public:
    void setPivot(const QxVec3f& pivot)
    {
        mPivot = pivot;
        mPivotSet = true;
    }
    const QxVec3f& getPivot() const { return mPivot; }
    bool isPivotSet() const { return mPivotSet; }
    // Forgets the pivot.
    virtual void reset() { mPivotSet = false; }

    // The signed angle (-pi, pi] of the line from b to a, in the plane of normalised window coordinates.
    // False, and `angle` untouched, when the points coincide: the line has no angle then.
    static bool lineAngle(const QxVec2f& a, const QxVec2f& b, float& angle);
    // The direction a camera with this orientation looks in.
    static QxVec3f viewDirection(const QxQuatf& orientation);

protected:
    QxVec3f mPivot;
    bool mPivotSet = false;
};
