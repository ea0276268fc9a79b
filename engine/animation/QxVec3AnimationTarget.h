#pragma once

#include "animation/QxAnimationTarget.h"
#include "foundation/QxVector.h"

// Three floats (kind eVec3).
class QxVec3AnimationTarget : public QxAnimationTarget
{
public:
    QxVec3AnimationTarget() = default;
    QxVec3AnimationTarget(const QxVec3AnimationTarget& other) = default;

    // Takes the first three words whatever the kind.
    void setValue(const QxAnimationValue& value) override
    {
        mValue = value.toVec3();
        markChanged();
    }
    QxAnimationValue getValue() const override { return QxAnimationValue::fromVec3(mValue); }
    const QxVec3f& getVector() const { return mValue; }

private:
    QxVec3f mValue;
};
