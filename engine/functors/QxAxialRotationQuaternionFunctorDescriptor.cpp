/*
 * Makes an axial rotation functor from a descriptor that gives its angles in degrees and an axis
 * of arbitrary length. The descriptor creates its maker on construction, but the maker reads the
 * fields only when make() runs, so values set in between count. Each call makes a new functor.
 */
#include "camera/QxAxialRotationQuaternionFunctorDescriptor.h"

#include "functors/QxAxialRotationQuaternionFunctor.h"
#include "functors/QxFunctorMaker.h"

#include <cmath>

namespace QxEngine {

namespace {

class Maker : public QxFunctorMaker
{
public:
    explicit Maker(const QxAxialRotationQuaternionFunctorDescriptor& descriptor) : mDescriptor(descriptor) {}

    ::QxRefPtr<QxFunctor> make(QxIEngine*, const QxRefPtr<QxAnimation>& animation,
                               const MadeFunctors&) const override
    {
        const QxVec3f& axis = mDescriptor.mAxis;
        // Summed in double because a float square overflows early: a component of 1e20 would
        // square to infinity.
        const double lengthSquared = static_cast<double>(axis[0]) * axis[0] +
                                     static_cast<double>(axis[1]) * axis[1] +
                                     static_cast<double>(axis[2]) * axis[2];
        // Refuses an axis shorter than 1e-6, which has no reliable direction. The negated
        // comparison also catches NaN, which a plain "less than" would let through.
        if (!(lengthSquared >= 1e-12))
            return nullptr;
        const float length = static_cast<float>(std::sqrt(lengthSquared));
        ::QxRefPtr<QxAxialRotationQuaternionFunctor> functor(new QxAxialRotationQuaternionFunctor(
            fromEulerAngles(mDescriptor.mBaseAngles, false), axis / length,
            mDescriptor.mStartAngle * mscDegreesToRadians, mDescriptor.mEndAngle * mscDegreesToRadians,
            mDescriptor.mSmooth));
        setSupport(*functor, mDescriptor, animation);
        return functor;
    }

private:
    const QxAxialRotationQuaternionFunctorDescriptor& mDescriptor;
};

} // namespace

QxRefPtr<QxAxialRotationQuaternionFunctorDescriptor> QxAxialRotationQuaternionFunctorDescriptor::create()
{
    return QxRefPtr<QxAxialRotationQuaternionFunctorDescriptor>(new QxAxialRotationQuaternionFunctorDescriptor());
}

// The base is constructed before the descriptor's own fields, so the maker may store the reference
// here but not read through it yet.
QxAxialRotationQuaternionFunctorDescriptor::QxAxialRotationQuaternionFunctorDescriptor()
    : QxFunctorDescriptor(new Maker(*this))
{}

} // namespace QxEngine
