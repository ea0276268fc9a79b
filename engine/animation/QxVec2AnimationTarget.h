#pragma once

#include "animation/QxAnimationTarget.h"
#include "foundation/QxVector.h"

// Two floats (kind eVec2), such as a position on the ground.
class QxVec2AnimationTarget : public QxAnimationTarget
{
public:
    QxVec2AnimationTarget() = default;
    QxVec2AnimationTarget(const QxVec2AnimationTarget& other) = default;

    // Takes the first two words whatever the kind.
    void setValue(const QxAnimationValue& value) override
    {
        mValue = QxVec2f(value.mWords[0], value.mWords[1]);
        markChanged();
    }
    QxAnimationValue getValue() const override
    {
        QxAnimationValue v;
        v.mKind = QxAnimationValue::eVec2;
        v.mWords[0] = mValue[0];
        v.mWords[1] = mValue[1];
        return v;
    }
    const QxVec2f& getVector() const { return mValue; }

private:
    QxVec2f mValue;
};
