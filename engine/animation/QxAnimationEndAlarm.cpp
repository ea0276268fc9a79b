#include "animation/QxAnimationEndAlarm.h"

#include "animation/QxEngineAnimation.h"

QxAnimationEndAlarm::~QxAnimationEndAlarm() = default;

void QxAnimationEndAlarm::fire()
{
    // Kept for both steps: what pausing and finishing reach (contexts, bindings) may let go of it.
    QxRefPtr<QxEngineAnimation> animation(mAnimation);
    if (!animation)
        return;
    animation->pause();
    animation->finish();
}
