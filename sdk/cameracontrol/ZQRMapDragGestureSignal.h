#pragma once
#include "framework/ZQRPosition.h"
#include "sdk/framework/ZQRSignal.h"

#include <optional>

// A finger moved the map. Posted coalesced by the map interaction dispatcher, which leaves the position
// empty. Lives below the dispatcher's folder because camera control (the camera manager, the camera-driven
// explorer) handles it and may not include upward.
class ZQRMapDragGestureSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRMapDragGestureSignal";

    ZQRMapDragGestureSignal() : ZQRSignal(mscClassName) {}
    explicit ZQRMapDragGestureSignal(const ZQRPosition& position) : ZQRSignal(mscClassName), mPosition(position) {}

    const std::optional<ZQRPosition>& getMPosition() const { return mPosition; }

private:
    std::optional<ZQRPosition> mPosition;
};
