/*
 * Makes a matrix blend from the descriptor's two matrices and gives it its time range. The functor
 * takes copies of the matrices, so it can outlive the descriptor. No input is refused, so make()
 * does not return null here.
 */
#include "camera/QxMatrixInterpolationFunctorDescriptor.h"

#include "functors/QxFunctorMaker.h"
#include "functors/QxMatrixInterpolationFunctor.h"

namespace QxEngine {

namespace {

class Maker : public QxFunctorMaker
{
public:
    explicit Maker(const QxMatrixInterpolationFunctorDescriptor& descriptor) : mDescriptor(descriptor) {}

    ::QxRefPtr<QxFunctor> make(QxIEngine*, const QxRefPtr<QxAnimation>& animation,
                               const MadeFunctors&) const override
    {
        ::QxRefPtr<QxMatrixInterpolationFunctor> functor(new QxMatrixInterpolationFunctor(
            mDescriptor.mStartMatrix, mDescriptor.mEndMatrix, mDescriptor.mSmooth));
        // Set after construction because the functor's constructor takes no times; a negative end
        // time becomes the animation's duration.
        setSupport(*functor, mDescriptor, animation);
        return functor;
    }

private:
    // The descriptor owns this maker, so a counted reference here would form a cycle and keep both
    // alive.
    const QxMatrixInterpolationFunctorDescriptor& mDescriptor;
};

} // namespace

QxRefPtr<QxMatrixInterpolationFunctorDescriptor> QxMatrixInterpolationFunctorDescriptor::create()
{
    return QxRefPtr<QxMatrixInterpolationFunctorDescriptor>(new QxMatrixInterpolationFunctorDescriptor());
}

QxMatrixInterpolationFunctorDescriptor::QxMatrixInterpolationFunctorDescriptor()
    : QxFunctorDescriptor(new Maker(*this))
{}

} // namespace QxEngine
