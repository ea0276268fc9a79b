#pragma once

#include "animation/QxAnimationTarget.h"

// One float (kind eFloat).
class QxFloatAnimationTarget : public QxAnimationTarget
{
public:
    QxFloatAnimationTarget() = default;
    QxFloatAnimationTarget(const QxFloatAnimationTarget& other) = default;

    // Takes the first word whatever the kind.
    void setValue(const QxAnimationValue& value) override
    {
        mValue = value.mWords[0];
        markChanged();
    }
    QxAnimationValue getValue() const override { return QxAnimationValue::fromFloat(mValue); }
    float getFloat() const { return mValue; }

private:
    float mValue = 0.0f;
};
