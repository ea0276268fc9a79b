/*
 * Forwards playback control from a public animation handle to the engine animation behind its
 * binding. Each control call looks that animation up afresh, acts on it and then asks the scene
 * host for a redraw. Without a binding or an animation the controls do nothing, and the queries
 * answer -1 or false. The handle owns the binding, which in turn keeps the engine animation alive.
 */
#include "camera/QxAnimation.h"

#include "animation/QxAnimationBinding.h"
#include "animation/QxEngineAnimation.h"
#include "application/QxIEngine.h"
#include "clock/QxTimeHelpers.h"
#include "hosts/QxHandleHost.h"
#include "hosts/QxSceneHost.h"

namespace QxEngine {

QxAnimation::~QxAnimation()
{
    delete mBinding;
    mBinding = nullptr;
}

QxEngineAnimation* QxAnimation::engineAnimation() const
{
    return mBinding ? mBinding->getEngineAnimation() : nullptr;
}

// The binding knows the public engine object; the viewer is reached through the handles' view of it, at
// every call, since the viewer goes before the engine object does.
void QxAnimation::requestRedraw() const
{
    // The cast gives null both for a missing engine and for one that is not a QxHandleHost; the
    // request is then dropped.
    auto* host = dynamic_cast<QxHandleHost*>(mBinding ? mBinding->getEngine() : nullptr);
    if (QxSceneHost* viewer = host ? host->getSceneHost() : nullptr)
        viewer->requestRedraw(true);
}

void QxAnimation::start(float delay, float startCursor, float endCursor, float playTime)
{
    if (QxEngineAnimation* animation = engineAnimation()) {
        animation->start(delay, startCursor, endCursor, playTime);
        requestRedraw();
    }
}

void QxAnimation::stop()
{
    if (QxEngineAnimation* animation = engineAnimation()) {
        animation->stop();
        requestRedraw();
    }
}

void QxAnimation::pause()
{
    if (QxEngineAnimation* animation = engineAnimation()) {
        animation->pause();
        requestRedraw();
    }
}

void QxAnimation::seek(float cursor)
{
    if (QxEngineAnimation* animation = engineAnimation()) {
        animation->seek(cursor);
        requestRedraw();
    }
}

float QxAnimation::getCursor() const
{
    const QxEngineAnimation* animation = engineAnimation();
    return animation ? animation->getCursor() : -1.0f;
}

bool QxAnimation::isPlaying() const
{
    const QxEngineAnimation* animation = engineAnimation();
    // A start time still ahead counts as not playing: with a start time of 5,000,000 microseconds
    // the answer is true from 5,000,001 on.
    return animation && animation->isPlaying() && Qx::getTimeMicroseconds() > animation->getStartTime();
}

float QxAnimation::getDuration() const
{
    const QxEngineAnimation* animation = engineAnimation();
    return animation ? animation->getDuration() : -1.0f;
}

void QxAnimation::setBinding(QxAnimationBinding* binding)
{
    // Setting the held binding again must end here, or the delete below would leave mBinding
    // pointing at a destroyed object.
    if (binding == mBinding)
        return;
    delete mBinding;
    mBinding = binding;
}

} // namespace QxEngine
