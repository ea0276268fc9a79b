/*
 * Passes a functor's result for a cursor on to a target, which it marks as driven from constructor
 * to destructor.
 */
#include "animation/QxChannelBinding.h"

#include "animation/QxAnimationTarget.h"
#include "functors/QxFunctor.h"

QxChannelBinding::QxChannelBinding(QxFunctor* functor, QxAnimationTarget* target)
    : mFunctor(functor), mTarget(target)
{
    mTarget->setValues(mFunctor->getValues());
    mTarget->setDriven(true);
}

QxChannelBinding::~QxChannelBinding()
{
    mTarget->setValues({});
    mTarget->setDriven(false);
}

void QxChannelBinding::apply(float cursor)
{
    const QxAnimationValue value = mFunctor->evaluate(cursor);
    // Skipping setValue keeps the target's last value and does not flag it as changed.
    if (value.mKind != QxAnimationValue::eNone)
        mTarget->setValue(value);
}
