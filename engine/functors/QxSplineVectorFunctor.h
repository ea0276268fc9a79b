#pragma once

#include "foundation/QxVector.h"
#include "functors/QxNormalizedSupportFunctor.h"

#include <memory>
#include <vector>

class QxSpline;
class QxSplineOrientationQuaternionFunctor;

// Moves a point along a path through control points with rounded corners (QxSpline), at constant speed
// along the straight parts: s is the fraction of the control polyline's length travelled. With an
// orientation functor attached it pushes the path's frame there at each evaluation, and the point then
// trails the path by the offset distance along the frame's direction of travel.
class QxSplineVectorFunctor : public QxNormalizedSupportFunctor
{
    QX_DECLARE_CLASS_TYPE(QxSplineVectorFunctor)

public:
    // The points make a path (QxSpline::isPath; makers check). Points that do not give a functor whose
    // every value has kind eNone.
    QxSplineVectorFunctor(const std::vector<QxVec3f>& points, float cornerRadius, float offsetDistance);
    ~QxSplineVectorFunctor() override;

    // Attaches (or replaces, or with null detaches) the orientation functor, taking a reference.
    virtual void setOrientationFunctor(QxSplineOrientationQuaternionFunctor* functor);
    QxSplineOrientationQuaternionFunctor* getOrientationFunctor() const { return mOrientationFunctor.get(); }

    QxAnimationValue evaluateNormalized(float s) const override;
    // The position of every knot in path order.
    std::list<QxAnimationValue> getValues() const override;

    const QxSpline& getSpline() const { return *mSpline; }
    float getTotalLength() const { return mTotalLength; }

private:
    std::unique_ptr<QxSpline> mSpline;
    QxRefPtr<QxSplineOrientationQuaternionFunctor> mOrientationFunctor;
    float mTotalLength;
    float mOffsetDistance;
};
