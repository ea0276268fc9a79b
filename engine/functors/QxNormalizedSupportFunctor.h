#pragma once

#include "functors/QxFunctor.h"

// A functor whose value depends only on where the time falls in its support, [start time, end time]
// mapped onto s in 0..1: before the support the value at 0, after it the value at 1. A support shorter
// than a millisecond steps from 0 to 1 at the start time. Immutable once built; main thread only.
class QxNormalizedSupportFunctor : public QxFunctor
{
    QX_DECLARE_CLASS_TYPE(QxNormalizedSupportFunctor)

public:
    QxAnimationValue evaluate(float time) const override;
    // The value at s; s outside 0..1 is clamped first.
    virtual QxAnimationValue evaluateNormalized(float s) const = 0;

    float getStartTime() const { return mStartTime; }
    float getEndTime() const { return mEndTime; }
    // Seconds of animation time.
    void setSupport(float startTime, float endTime)
    {
        mStartTime = startTime;
        mEndTime = endTime;
    }

    // s clamped to 0..1 (NaN gives 0), then eased with smoothstep when asked.
    static float ease(float s, bool smooth);

protected:
    QxNormalizedSupportFunctor() = default;

private:
    float mStartTime = 0.0f;
    float mEndTime = 1.0f;
};
