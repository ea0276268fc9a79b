#pragma once

#include "cameramodifiers/QxCameraModifier.h"
#include "foundation/QxRefCounted.h"
#include "foundation/QxRefPtr.h"
#include "foundation/QxVector.h"

namespace QxEngine {

// Carries an anchor for its owner through the modifier list: a point (and optionally a second one) and the
// object they belong to. It never changes the state.
class QxManipulatorAnchor : public QxCameraModifier
{
public:
    QxManipulatorAnchor() = default;

    // Clears the second point.
    void setPoint(const QxVec3f& point)
    {
        mPoint = point;
        mHasSecondPoint = false;
    }
    void setSecondPoint(const QxVec3f& point)
    {
        mSecondPoint = point;
        mHasSecondPoint = true;
    }
    void setReference(QxRefCounted* reference) { mReference = reference; }

    const QxVec3f& getPoint() const { return mPoint; }
    const QxVec3f& getSecondPoint() const { return mSecondPoint; }
    bool hasSecondPoint() const { return mHasSecondPoint; }
    QxRefCounted* getReference() const { return mReference.get(); }

    // False; the state is left alone.
    bool apply(QxCameraState&) override { return false; }

private:
    ::QxRefPtr<QxRefCounted> mReference;
    QxVec3f mPoint;
    QxVec3f mSecondPoint;
    bool mHasSecondPoint = false;
};

} // namespace QxEngine
