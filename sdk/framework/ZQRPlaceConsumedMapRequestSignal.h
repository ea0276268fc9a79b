#pragma once
#include "sdk/framework/ZQRSignal.h"

// Back to the map without place information: the host's place listener consumed a selection. Only a transition of
// the state machine hears it.
class ZQRPlaceConsumedMapRequestSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRPlaceConsumedMapRequestSignal";

    ZQRPlaceConsumedMapRequestSignal() : ZQRSignal(mscClassName) {}
};
