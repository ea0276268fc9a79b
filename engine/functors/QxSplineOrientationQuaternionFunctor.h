#pragma once

#include "foundation/QxQuaternion.h"
#include "functors/QxNormalizedSupportFunctor.h"

// The orientation of a node that follows a spline path: its spline vector functor (QxSplineVectorFunctor)
// pushes the path's frame into it on every evaluation, and it gives that frame, turned by its offset, at
// any time. Its channel must come after the spline's in the animation so that it reads the frame of the
// same cursor. Before the first push the orientation is the identity.
class QxSplineOrientationQuaternionFunctor : public QxNormalizedSupportFunctor
{
    QX_DECLARE_CLASS_TYPE(QxSplineOrientationQuaternionFunctor)

public:
    explicit QxSplineOrientationQuaternionFunctor(const QxQuatf& offset);

    // The orientation becomes (frame * offset) conjugated.
    virtual void setOrientation(const QxQuatf& frame);
    virtual QxQuatf getOrientation() const { return mOrientation; }

    // The current orientation, whatever s is.
    QxAnimationValue evaluateNormalized(float s) const override;
    // The current orientation alone.
    std::list<QxAnimationValue> getValues() const override;

private:
    QxQuatf mOrientation;
    QxQuatf mOffset;
};
