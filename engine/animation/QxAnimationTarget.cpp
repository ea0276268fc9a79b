/*
 * Tracks whether a value has changed, who may set it and which values it can take. Setting a base
 * value or binding a functor replaces the whole value list, never adds to it.
 */
#include "animation/QxAnimationTarget.h"

#include "functors/QxFunctor.h"
#include "scene/QxSpatialCallback.h"

QxAnimationTarget::~QxAnimationTarget() = default;

void QxAnimationTarget::markChanged()
{
    mChanged = true;
    QxSpatialCallback::wakeUpdatePass();
}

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
