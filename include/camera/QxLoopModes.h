#pragma once

namespace QxEngine {

// How a run continues when its cursor passes the animation's duration.
struct QxLoopModes
{
    // Play once and end at the duration.
    static constexpr int mscNoLoop = 0;
    // Start again from 0.
    static constexpr int mscLoop = 1;
    // Alternate forwards and backwards.
    static constexpr int mscPingPong = 2;
};

} // namespace QxEngine
