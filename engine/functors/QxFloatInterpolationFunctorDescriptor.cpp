/*
 * Makes a float animation as a container of two keyframes, the start value at the start time and
 * the end value at the end time. It needs neither the engine nor the animation, and reads the
 * descriptor's fields when make() runs.
 */
#include "camera/QxFloatInterpolationFunctorDescriptor.h"

#include "functors/QxFunctorMaker.h"
#include "keyframes/QxFloatKeyframeContainer.h"

namespace QxEngine {

namespace {

// Returns a new keyframe that the caller has to hand on; make() gives it straight to the
// container.
QxFloatKeyframe* keyframe(float time, float value)
{
    QxFloatKeyframe* keyframe = new QxFloatKeyframe();
    keyframe->setTime(time);
    keyframe->setValue(value);
    return keyframe;
}

class Maker : public QxFunctorMaker
{
public:
    explicit Maker(const QxFloatInterpolationFunctorDescriptor& descriptor) : mDescriptor(descriptor) {}

    ::QxRefPtr<QxFunctor> make(QxIEngine*, const QxRefPtr<QxAnimation>&, const MadeFunctors&) const override
    {
        ::QxRefPtr<QxFloatKeyframeContainer> container(new QxFloatKeyframeContainer());
        container->append(keyframe(mDescriptor.mStartTime, mDescriptor.mStartValue));
        // The end time is used as it stands: unlike in makers that call endTimeOf(), a negative
        // one is not replaced with the animation's duration.
        container->append(keyframe(mDescriptor.mEndTime, mDescriptor.mEndValue));
        return container;
    }

private:
    const QxFloatInterpolationFunctorDescriptor& mDescriptor;
};

} // namespace

QxRefPtr<QxFloatInterpolationFunctorDescriptor> QxFloatInterpolationFunctorDescriptor::create()
{
    return QxRefPtr<QxFloatInterpolationFunctorDescriptor>(new QxFloatInterpolationFunctorDescriptor());
}

QxFloatInterpolationFunctorDescriptor::QxFloatInterpolationFunctorDescriptor()
    : QxFunctorDescriptor(new Maker(*this))
{}

} // namespace QxEngine
