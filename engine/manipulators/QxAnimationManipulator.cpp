#include "manipulators/QxAnimationManipulator.h"

#include "animation/QxAnimationCallbackRelay.h"
#include "animation/QxEngineAnimation.h"
#include "camera/QxCamera2.h"
#include "camera/QxInputEvent.h"
#include "hosts/QxSceneHost.h"

QxAnimationManipulator::QxAnimationManipulator(QxApplication::QxIApplication* application)
    : QxManipulator(application)
{}

QxAnimationManipulator::~QxAnimationManipulator() = default;

void QxAnimationManipulator::activate()
{
    if (const QxCamera2* camera = getCamera())
        mBinding.setFov(camera->getEdgeRatios()[QxCamera2::eLeftRatio]);
}

void QxAnimationManipulator::setEngineAnimation(QxEngineAnimation* animation)
{
    mBinding.bind(animation);
}

void QxAnimationManipulator::setFinishRelay(QxAnimationCallbackRelay* relay)
{
    mFinishRelay = relay;
}

bool QxAnimationManipulator::handleEvent(QxInputEvent* event)
{
    beginPose();
    QxRefPtr<QxEngineAnimation> animation(mBinding.getAnimation());
    if (!animation || !event || event->mType != QxInputEvent::eUpdate)
        return false;
    if (mFinishReported && animation->hasEnded())
        return false;
    mModifiers.add(&mBinding);
    mFinishReported = false;
    commitPose();
    if (mBinding.getFov() > 0.001f)
        if (QxEngine::QxSceneHost* viewer = getViewer())
            viewer->setFieldOfView(mBinding.getFov());
    if (animation->hasEnded()) {
        mFinishReported = true;
        // Finishing fires the animation's own relay (the application's callback, when it gave one) and
        // unschedules its end alarm, which would otherwise report the same end a second time. Only an
        // animation without a relay of its own is reported through this one.
        const bool hasOwnRelay = animation->getRelay() != nullptr;
        animation->finish();
        if (!hasOwnRelay && mFinishRelay)
            QxRefPtr<QxAnimationCallbackRelay>(mFinishRelay)->fire(animation.get());
    }
    return true;
}
