#pragma once

#include "animation/QxAnimationTarget.h"
#include "foundation/QxVector.h"

// Four floats (kind eVec4), such as a colour.
class QxVec4AnimationTarget : public QxAnimationTarget
{
public:
    QxVec4AnimationTarget() = default;
    QxVec4AnimationTarget(const QxVec4AnimationTarget& other) = default;

    // A three-float value gets w = 1; kinds other than eVec3 and eVec4 leave the value as it was (the
    // changed flag is set all the same).
    void setValue(const QxAnimationValue& value) override
    {
        if (value.mKind == QxAnimationValue::eVec3)
            mValue = QxVec4f(value.mWords[0], value.mWords[1], value.mWords[2], 1.0f);
        else if (value.mKind == QxAnimationValue::eVec4)
            mValue = QxVec4f(value.mWords);
        markChanged();
    }
    QxAnimationValue getValue() const override { return QxAnimationValue::fromVec4(mValue); }
    const QxVec4f& getVector() const { return mValue; }

private:
    QxVec4f mValue;
};
