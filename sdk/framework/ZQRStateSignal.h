#pragma once
#include "sdk/framework/ZQRSignal.h"

#include <cstdint>

// A change of the user interface's state (ZQRStateClass numbers), posted by the state machine after it
// has entered the new state. Old and new state may be equal (a transition to the same state, or a start).
class ZQRStateSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRStateSignal";

    ZQRStateSignal(int64_t oldState, int64_t newState);

    int64_t getOldState() const { return mOldState; }
    int64_t getNewState() const { return mNewState; }

private:
    int64_t mOldState;
    int64_t mNewState;
};
