/*
 * Carries values of different kinds in one fixed-size record, so that code passing them on needs
 * no type of its own for each. The from functions set the kind and fill the leading words; toVec3
 * reads words back without looking at the kind.
 */
#pragma once

#include "foundation/QxQuaternion.h"
#include "foundation/QxVector.h"

#include <cstdint>

// The value record of animation targets, functors and channels: a kind and up to sixteen 32-bit words
// (floats, or one int for eInt).
struct QxAnimationValue
{
    enum Kind : std::int32_t
    {
        eNone = 0,
        eVec2 = 1,
        eVec3 = 2,
        eVec4 = 3,
        eMat3 = 4,
        eMat4 = 5,
        eQuat = 6,
        eFloat = 7,
        eInt = 8
    };

    // A default record has kind eNone and zero words; QxChannelBinding::apply takes that kind as
    // no value and leaves its target alone.
    std::int32_t mKind = eNone;
    float mWords[16] = {};

    static QxAnimationValue fromFloat(float value)
    {
        QxAnimationValue v;
        v.mKind = eFloat;
        v.mWords[0] = value;
        return v;
    }
    static QxAnimationValue fromVec2(const QxVec2f& value)
    {
        QxAnimationValue v;
        v.mKind = eVec2;
        // The remaining words stay zero: (3, 4) is stored as 3, 4, 0 and so on.
        for (int i = 0; i < 2; ++i)
            v.mWords[i] = value[i];
        return v;
    }
    static QxAnimationValue fromVec3(const QxVec3f& value)
    {
        QxAnimationValue v;
        v.mKind = eVec3;
        for (int i = 0; i < 3; ++i)
            v.mWords[i] = value[i];
        return v;
    }
    static QxAnimationValue fromVec4(const QxVec4f& value)
    {
        QxAnimationValue v;
        v.mKind = eVec4;
        for (int i = 0; i < 4; ++i)
            v.mWords[i] = value[i];
        return v;
    }
    static QxAnimationValue fromQuat(const QxQuatf& value)
    {
        QxAnimationValue v;
        v.mKind = eQuat;
        for (int i = 0; i < 4; ++i)
            v.mWords[i] = value[i];
        return v;
    }

    // Works on any kind: a record from fromFloat(2.5f) gives (2.5, 0, 0).
    QxVec3f toVec3() const { return QxVec3f(mWords[0], mWords[1], mWords[2]); }
};
