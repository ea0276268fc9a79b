#include "camera/QxAnimation.h"

#include "camera/QxAnimationBinding.h"

namespace QxEngine {

QxAnimation::~QxAnimation()
{
    delete mBinding;
    mBinding = nullptr;
}

void QxAnimation::setBinding(QxAnimationBinding* binding)
{
    if (binding == mBinding)
        return;
    delete mBinding;
    mBinding = binding;
}

} // namespace QxEngine
