/*
 * Puts an animation on the camera through the manipulator set, looked up anew at each call. A null
 * animation, or one without a binding, clears both the animation and the relay, so neither
 * outlives its use.
 */
#include "manipulators/QxCameraAnimationManager.h"

#include "animation/QxAnimationBinding.h"
#include "animation/QxAnimationCallbackRelay.h"
#include "camera/QxAnimation.h"
#include "camera/QxIManipulatorManager.h"
#include "hosts/QxHandleHost.h"
#include "manipulators/QxAnimationManipulator.h"

void QxCameraAnimationManager::setCameraAnimation(const QxEngine::QxRefPtr<QxEngine::QxAnimation>& animation)
{
    QxEngine::QxIManipulatorManager* manipulators = mEngine ? mEngine->getManipulatorManager() : nullptr;
    QxManipulator* slot = manipulators ? manipulators->getManipulator(mscAnimationSlot) : nullptr;
    // The name test is what makes the cast below valid: a slot holding another kind of manipulator
    // is left alone.
    if (!slot || slot->getName() != "Animation")
        return;
    auto* manipulator = static_cast<QxAnimationManipulator*>(slot);
    QxAnimationBinding* binding = animation ? animation->getBinding() : nullptr;
    if (!binding) {
        manipulator->setEngineAnimation(nullptr);
        manipulator->setFinishRelay(nullptr);
        return;
    }
    manipulator->setEngineAnimation(binding->getEngineAnimation());
    manipulator->setFinishRelay(new QxAnimationCallbackRelay(binding->getCallback(), mEngine->getEngine()));
}
