#pragma once

#include "foundation/QxRefPtr.h"

class QxAnimationTarget;
class QxFunctor;

// One channel of a playing animation connected to the animation target it drives. While it exists the
// target is driven (no other channel takes it, base values are refused) and holds the functor's values as
// the values it can take; when it goes, the target is free again and its value list is emptied. Owned by
// the animatable binding that made it. Main thread only.
class QxChannelBinding
{
public:
    // Neither may be null.
    QxChannelBinding(QxFunctor* functor, QxAnimationTarget* target);
    QxChannelBinding(const QxChannelBinding&) = delete;
    QxChannelBinding& operator=(const QxChannelBinding&) = delete;
    ~QxChannelBinding();

    QxFunctor* getFunctor() const { return mFunctor.get(); }
    QxAnimationTarget* getTarget() const { return mTarget.get(); }

    // The functor's value at the cursor goes into the target; a functor with nothing to give leaves it.
    void apply(float cursor);

private:
    QxRefPtr<QxFunctor> mFunctor;
    QxRefPtr<QxAnimationTarget> mTarget;
};
