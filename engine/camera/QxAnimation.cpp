/*
 * Lets a handle own one binding and reach the engine animation through it.
 */
#include "camera/QxAnimation.h"

#include "camera/QxAnimationBinding.h"
#include "camera/QxEngineAnimation.h"

namespace QxEngine {

QxAnimation::~QxAnimation()
{
    delete mBinding;
    mBinding = nullptr;
}

float QxAnimation::getDuration() const
{
    return mBinding && mBinding->getEngineAnimation() ? mBinding->getEngineAnimation()->getDuration() : -1.0f;
}

void QxAnimation::setBinding(QxAnimationBinding* binding)
{
    // Setting the current binding again must not delete it, or the handle would keep a dangling
    // pointer.
    if (binding == mBinding)
        return;
    delete mBinding;
    mBinding = binding;
}

} // namespace QxEngine
