#pragma once

#include "camera/QxCameraChannelBinding.h"
#include "foundation/QxRefPtr.h"
#include "manipulators/QxManipulator.h"

class QxAnimationCallbackRelay;
class QxEngineAnimation;

// Moves the camera along an engine animation: on every update event the animation's camera channels give
// the camera's position, orientation and field of view. It does not start the animation. When it finds the
// run ended it finishes the animation itself, so that the end is reported once (through the animation's
// own finish relay, else through the relay given here) and the animation's end alarm is unscheduled.
// Other events are left alone. Main thread only.
class QxAnimationManipulator : public QxManipulator
{
public:
    explicit QxAnimationManipulator(QxApplication::QxIApplication* application = nullptr);
    QxAnimationManipulator(const QxAnimationManipulator&) = delete;
    QxAnimationManipulator& operator=(const QxAnimationManipulator&) = delete;
    ~QxAnimationManipulator() override;

    std::string getName() const override { return "Animation"; }
    void configure(QxEngine::QxSceneHost*) override {}
    // The field of view starts from the camera's (its left edge ratio), so that a value left by an earlier
    // animation is not applied again.
    void activate() override;
    void deactivate() override {}
    bool handleEvent(QxInputEvent* event) override;

    // Null unbinds.
    void setEngineAnimation(QxEngineAnimation* animation);
    QxEngineAnimation* getEngineAnimation() const { return mBinding.getAnimation(); }
    // Reports the end of an animation that has no finish relay of its own; may be null.
    void setFinishRelay(QxAnimationCallbackRelay* relay);
    QxAnimationCallbackRelay* getFinishRelay() const { return mFinishRelay.get(); }

private:
    QxCameraChannelBinding mBinding;
    QxRefPtr<QxAnimationCallbackRelay> mFinishRelay;
    bool mFinishReported = false;
};
