#pragma once

#include <cstdint>

namespace QxEngine {

// The current value of a node's animation target, as the public interface reports it.
struct QxAnimationChannelValue
{
    enum Kind : std::int32_t
    {
        eInt = 0,
        eFloat = 1,
        eVec2 = 2,
        eVec3 = 3,
        eVec4 = 4,
        eMat3 = 5,
        eMat4 = 6,
        eNone = 7
    };

    std::int32_t mKind = eNone;
    // The value's floats in order (matrices as stored); unused for eInt.
    float mFloats[16] = {};
    std::int32_t mInt = 0;
};

} // namespace QxEngine
