/*
 * Evaluates a point on a spline by distance travelled and, as a side effect, pushes the path's
 * frame into the attached orientation functor, even though evaluation is const.
 */
#include "functors/QxSplineVectorFunctor.h"

#include "functors/QxSplineOrientationQuaternionFunctor.h"
#include "keyframes/QxSpline.h"

// mTotalLength is read from mSpline, so mSpline must stay declared before it.
QxSplineVectorFunctor::QxSplineVectorFunctor(const std::vector<QxVec3f>& points, float cornerRadius,
                                             float offsetDistance)
    : mSpline(std::make_unique<QxSpline>(points, cornerRadius)), mTotalLength(mSpline->getTotalLength()),
      mOffsetDistance(offsetDistance)
{}

// Defined here because deleting the QxSpline needs its complete type.
QxSplineVectorFunctor::~QxSplineVectorFunctor() = default;

void QxSplineVectorFunctor::setOrientationFunctor(QxSplineOrientationQuaternionFunctor* functor)
{
    mOrientationFunctor = functor;
}

QxAnimationValue QxSplineVectorFunctor::evaluateNormalized(float s) const
{
    QxVec3f position;
    QxQuatf frame;
    if (!mSpline->evaluate(ease(s, false) * mTotalLength, position, frame))
        return QxAnimationValue();
    if (mOrientationFunctor) {
        mOrientationFunctor->setOrientation(frame);
        // Read back after the push, so r includes the conjugation and the functor's offset.
        const QxQuatf r = mOrientationFunctor->getOrientation();
        if (mOffsetDistance != 0.0f) {
            // Rotates the z axis by r; the point then moves back along it.
            const QxQuatf z = r * QxQuatf(0.0f, 0.0f, 1.0f, 0.0f) * r.conjugate();
            position -= QxVec3f(z.x(), z.y(), z.z()) * mOffsetDistance;
        }
    }
    return QxAnimationValue::fromVec3(position);
}

std::list<QxAnimationValue> QxSplineVectorFunctor::getValues() const
{
    std::list<QxAnimationValue> values;
    for (const QxSplineKnot& knot : mSpline->getKnots())
        values.push_back(QxAnimationValue::fromVec3(knot.mPosition));
    return values;
}
