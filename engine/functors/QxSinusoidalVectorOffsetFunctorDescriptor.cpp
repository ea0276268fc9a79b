/*
 * Builds a sinusoidal offset functor from a descriptor and the maker it creates for itself; make
 * copies the vectors and angles into the functor, so later edits to the descriptor leave functors
 * already made unchanged.
 */
#include "camera/QxSinusoidalVectorOffsetFunctorDescriptor.h"

#include "functors/QxFunctorMaker.h"
#include "functors/QxSinusoidalVectorOffsetFunctor.h"

namespace QxEngine {

namespace {

class Maker : public QxFunctorMaker
{
public:
    explicit Maker(const QxSinusoidalVectorOffsetFunctorDescriptor& descriptor) : mDescriptor(descriptor) {}

    ::QxRefPtr<QxFunctor> make(QxIEngine*, const QxRefPtr<QxAnimation>& animation,
                               const MadeFunctors&) const override
    {
        ::QxRefPtr<QxSinusoidalVectorOffsetFunctor> functor(new QxSinusoidalVectorOffsetFunctor(
            mDescriptor.mBase, mDescriptor.mOffset, mDescriptor.mStartAngle, mDescriptor.mEndAngle));
        setSupport(*functor, mDescriptor, animation);
        return functor;
    }

private:
    // Not counted: make must not be called once the descriptor is gone.
    const QxSinusoidalVectorOffsetFunctorDescriptor& mDescriptor;
};

} // namespace

QxRefPtr<QxSinusoidalVectorOffsetFunctorDescriptor> QxSinusoidalVectorOffsetFunctorDescriptor::create()
{
    return QxRefPtr<QxSinusoidalVectorOffsetFunctorDescriptor>(new QxSinusoidalVectorOffsetFunctorDescriptor());
}

// Runs before the descriptor's own members exist, so the maker's constructor must not read them.
QxSinusoidalVectorOffsetFunctorDescriptor::QxSinusoidalVectorOffsetFunctorDescriptor()
    : QxFunctorDescriptor(new Maker(*this))
{}

} // namespace QxEngine
