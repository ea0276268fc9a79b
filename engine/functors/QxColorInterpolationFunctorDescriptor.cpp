/*
 * Makes a color animation as a container of two keyframes, one for each end of the blend. The
 * keyframes themselves carry the time range, so setSupport() is not called. The times and colors
 * are copied into them, and later changes to the descriptor do not reach a container already made.
 */
#include "camera/QxColorInterpolationFunctorDescriptor.h"

#include "functors/QxFunctorMaker.h"
#include "keyframes/QxVec4KeyframeContainer.h"

namespace QxEngine {

namespace {

// Returns a new keyframe with the channels in the order red, green, blue, alpha; the caller has to
// hand it on.
QxVec4Keyframe* keyframe(float time, const QxColor& color)
{
    QxVec4Keyframe* keyframe = new QxVec4Keyframe();
    keyframe->setTime(time);
    keyframe->setValue(QxVec4f(color.mRed, color.mGreen, color.mBlue, color.mAlpha));
    return keyframe;
}

class Maker : public QxFunctorMaker
{
public:
    explicit Maker(const QxColorInterpolationFunctorDescriptor& descriptor) : mDescriptor(descriptor) {}

    ::QxRefPtr<QxFunctor> make(QxIEngine*, const QxRefPtr<QxAnimation>& animation,
                               const MadeFunctors&) const override
    {
        ::QxRefPtr<QxVec4KeyframeContainer> container(new QxVec4KeyframeContainer());
        container->append(keyframe(mDescriptor.mStartTime, mDescriptor.mStartColor));
        // A negative end time stands for the animation's duration: with an end of -1 and a
        // duration of 5 the second key lies at 5.
        container->append(keyframe(endTimeOf(mDescriptor, animation), mDescriptor.mEndColor));
        return container;
    }

private:
    const QxColorInterpolationFunctorDescriptor& mDescriptor;
};

} // namespace

QxRefPtr<QxColorInterpolationFunctorDescriptor> QxColorInterpolationFunctorDescriptor::create()
{
    return QxRefPtr<QxColorInterpolationFunctorDescriptor>(new QxColorInterpolationFunctorDescriptor());
}

QxColorInterpolationFunctorDescriptor::QxColorInterpolationFunctorDescriptor()
    : QxFunctorDescriptor(new Maker(*this))
{}

} // namespace QxEngine
