/*
 * Builds a quaternion interpolation functor from a descriptor, which creates its own maker; the
 * maker reads the angles and the smooth flag only when make runs, so edits to the descriptor
 * before then still count.
 */
#include "camera/QxQuaternionInterpolationFunctorDescriptor.h"

#include "functors/QxFunctorMaker.h"
#include "functors/QxQuaternionInterpolationFunctor.h"

namespace QxEngine {

namespace {

class Maker : public QxFunctorMaker
{
public:
    explicit Maker(const QxQuaternionInterpolationFunctorDescriptor& descriptor) : mDescriptor(descriptor) {}

    ::QxRefPtr<QxFunctor> make(QxIEngine*, const QxRefPtr<QxAnimation>& animation,
                               const MadeFunctors&) const override
    {
        ::QxRefPtr<QxQuaternionInterpolationFunctor> functor(new QxQuaternionInterpolationFunctor(
            fromEulerAngles(mDescriptor.mStartAngles, false), fromEulerAngles(mDescriptor.mEndAngles, false),
            mDescriptor.mSmooth));
        setSupport(*functor, mDescriptor, animation);
        return functor;
    }

private:
    // A plain reference, so the maker can be used only while its descriptor exists.
    const QxQuaternionInterpolationFunctorDescriptor& mDescriptor;
};

} // namespace

QxRefPtr<QxQuaternionInterpolationFunctorDescriptor> QxQuaternionInterpolationFunctorDescriptor::create()
{
    return QxRefPtr<QxQuaternionInterpolationFunctorDescriptor>(new QxQuaternionInterpolationFunctorDescriptor());
}

// The maker may only bind the reference here: the descriptor's own members are not constructed
// yet.
QxQuaternionInterpolationFunctorDescriptor::QxQuaternionInterpolationFunctorDescriptor()
    : QxFunctorDescriptor(new Maker(*this))
{}

} // namespace QxEngine
