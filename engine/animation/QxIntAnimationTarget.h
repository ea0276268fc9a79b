#pragma once

#include "animation/QxAnimationTarget.h"

#include <cstdint>
#include <cstring>

// One 32-bit int (kind eInt), carried in the value's first word.
class QxIntAnimationTarget : public QxAnimationTarget
{
public:
    QxIntAnimationTarget() = default;
    QxIntAnimationTarget(const QxIntAnimationTarget& other) = default;

    // Takes the first word's bits as an int whatever the kind.
    void setValue(const QxAnimationValue& value) override
    {
        std::memcpy(&mValue, &value.mWords[0], sizeof(mValue));
        markChanged();
    }
    QxAnimationValue getValue() const override { return fromInt(mValue); }
    std::int32_t getInt() const { return mValue; }

    static QxAnimationValue fromInt(std::int32_t value)
    {
        QxAnimationValue v;
        v.mKind = QxAnimationValue::eInt;
        std::memcpy(&v.mWords[0], &value, sizeof(value));
        return v;
    }

private:
    std::int32_t mValue = 0;
};
