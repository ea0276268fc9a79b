/*
 * Builds an orientation functor and attaches it to the spline functor that was made from the
 * linked spline descriptor. The spline functor must therefore be among the made functors before
 * make runs here; otherwise the result is null.
 */
#include "camera/QxSplineOrientationQuaternionFunctorDescriptor.h"

#include "functors/QxFunctorMaker.h"
#include "functors/QxSplineOrientationQuaternionFunctor.h"
#include "functors/QxSplineVectorFunctor.h"

namespace QxEngine {

namespace {

class Maker : public QxFunctorMaker
{
public:
    explicit Maker(const QxSplineOrientationQuaternionFunctorDescriptor& descriptor) : mDescriptor(descriptor) {}

    ::QxRefPtr<QxFunctor> make(QxIEngine*, const QxRefPtr<QxAnimation>&, const MadeFunctors& made) const override
    {
        const auto found = made.find(mDescriptor.mSplineDescriptor.get());
        if (found == made.end() || !found->second ||
            found->second->getType() != QxSplineVectorFunctor::classType())
            return nullptr;
        ::QxRefPtr<QxSplineOrientationQuaternionFunctor> functor(
            new QxSplineOrientationQuaternionFunctor(fromEulerAngles(mDescriptor.mOffsetAngles, false)));
        // The support does not affect the value, since this functor ignores s.
        functor->setSupport(mDescriptor.mStartTime, mDescriptor.mEndTime);
        // A spline functor holds one orientation functor: if two descriptors name the same spline,
        // the last one made receives the frames.
        static_cast<QxSplineVectorFunctor*>(found->second)->setOrientationFunctor(functor.get());
        return functor;
    }

private:
    const QxSplineOrientationQuaternionFunctorDescriptor& mDescriptor;
};

} // namespace

QxRefPtr<QxSplineOrientationQuaternionFunctorDescriptor>
QxSplineOrientationQuaternionFunctorDescriptor::create(const QxRefPtr<QxSplineVectorFunctorDescriptor>& spline)
{
    QxRefPtr<QxSplineOrientationQuaternionFunctorDescriptor> descriptor(
        new QxSplineOrientationQuaternionFunctorDescriptor());
    descriptor->mSplineDescriptor = spline;
    return descriptor;
}

QxSplineOrientationQuaternionFunctorDescriptor::QxSplineOrientationQuaternionFunctorDescriptor()
    : QxFunctorDescriptor(new Maker(*this))
{}

} // namespace QxEngine
