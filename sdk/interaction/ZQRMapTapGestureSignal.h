#pragma once
#include "framework/ZQRPosition.h"
#include "sdk/framework/ZQRSignal.h"

#include <optional>

// The user tapped the map: where, on the ground of the shown scene, or none where the tap hit no ground.
// Posted coalesced at idle time by the map interaction.
class ZQRMapTapGestureSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRMapTapGestureSignal";

    explicit ZQRMapTapGestureSignal(std::optional<ZQRPosition> position)
        : ZQRSignal(mscClassName), mPosition(std::move(position))
    {}

    const std::optional<ZQRPosition>& getMPosition() const { return mPosition; }

private:
    std::optional<ZQRPosition> mPosition;
};
