/*
 * Builds a vector interpolation functor from a descriptor: make converts both end positions to
 * scene vectors through the engine, so the functor interpolates between scene points, not between
 * the positions as given.
 */
#include "camera/QxVectorInterpolationFunctorDescriptor.h"

#include "functors/QxFunctorMaker.h"
#include "functors/QxVectorInterpolationFunctor.h"

namespace QxEngine {

namespace {

class Maker : public QxFunctorMaker
{
public:
    explicit Maker(const QxVectorInterpolationFunctorDescriptor& descriptor) : mDescriptor(descriptor) {}

    ::QxRefPtr<QxFunctor> make(QxIEngine* engine, const QxRefPtr<QxAnimation>& animation,
                               const MadeFunctors&) const override
    {
        ::QxRefPtr<QxVectorInterpolationFunctor> functor(new QxVectorInterpolationFunctor(
            toScene(engine, mDescriptor.mStartPosition, false), toScene(engine, mDescriptor.mEndPosition, false),
            mDescriptor.mSmooth));
        setSupport(*functor, mDescriptor, animation);
        return functor;
    }

private:
    // Refers to the descriptor without keeping it alive, so it must outlive every call of make.
    const QxVectorInterpolationFunctorDescriptor& mDescriptor;
};

} // namespace

QxRefPtr<QxVectorInterpolationFunctorDescriptor> QxVectorInterpolationFunctorDescriptor::create()
{
    return QxRefPtr<QxVectorInterpolationFunctorDescriptor>(new QxVectorInterpolationFunctorDescriptor());
}

// The maker stores the reference and reads nothing yet, since the descriptor's members come later.
QxVectorInterpolationFunctorDescriptor::QxVectorInterpolationFunctorDescriptor()
    : QxFunctorDescriptor(new Maker(*this))
{}

} // namespace QxEngine
