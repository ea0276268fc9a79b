#pragma once

#include "animation/QxAlarm.h"

class QxEngineAnimation;

// The end of an engine animation's run: firing pauses the animation (its targets take the values of the
// current time and are detached) and finishes it (the finish relay fires). The animation holds its alarm and
// unschedules it before it goes, so the pointer back is not counted. Main thread only.
class QxAnimationEndAlarm : public QxAlarm
{
    QX_DECLARE_CLASS_TYPE(QxAnimationEndAlarm)

public:
    // Microseconds of the engine clock.
    QxAnimationEndAlarm(QxEngineAnimation* animation, uint64_t time) : QxAlarm(time), mAnimation(animation) {}
    QxAnimationEndAlarm(const QxAnimationEndAlarm&) = delete;
    QxAnimationEndAlarm& operator=(const QxAnimationEndAlarm&) = delete;
    ~QxAnimationEndAlarm() override;

    void fire() override;

    QxEngineAnimation* getAnimation() const { return mAnimation; }

private:
    QxEngineAnimation* mAnimation;
};
