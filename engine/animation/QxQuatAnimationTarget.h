#pragma once

#include "animation/QxAnimationTarget.h"
#include "foundation/QxQuaternion.h"

// A quaternion (x, y, z, w) (kind eQuat).
class QxQuatAnimationTarget : public QxAnimationTarget
{
public:
    QxQuatAnimationTarget() = default;
    QxQuatAnimationTarget(const QxQuatAnimationTarget& other) = default;

    // Takes the first four words whatever the kind.
    void setValue(const QxAnimationValue& value) override
    {
        mValue = QxQuatf(value.mWords[0], value.mWords[1], value.mWords[2], value.mWords[3]);
        markChanged();
    }
    QxAnimationValue getValue() const override { return QxAnimationValue::fromQuat(mValue); }
    const QxQuatf& getQuaternion() const { return mValue; }

private:
    QxQuatf mValue;
};
