/*
 * Keeps a target's value list: an undriven target takes a single base value, while binding a
 * functor copies in its values, and null empties the list.
 */
#include "camera/QxAnimationTarget.h"

#include "camera/QxFunctor.h"

QxAnimationTarget::~QxAnimationTarget() = default;

bool QxAnimationTarget::setBaseValue(const QxAnimationValue& value)
{
    if (mDriven)
        return false;
    setValue(value);
    mValues.assign(1, value);
    return true;
}

void QxAnimationTarget::bindFunctor(const QxFunctor* functor)
{
    if (functor)
        mValues = functor->getValues();
    else
        mValues.clear();
}
