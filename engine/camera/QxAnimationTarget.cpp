#include "camera/QxAnimationTarget.h"

QxAnimationTarget::~QxAnimationTarget() = default;

bool QxAnimationTarget::setBaseValue(const QxAnimationValue& value)
{
    if (mDriven)
        return false;
    setValue(value);
    mValues.assign(1, value);
    return true;
}
