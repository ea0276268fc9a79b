#pragma once
#include "framework/ZQRPosition.h"
#include "sdk/framework/ZQRSignal.h"

#include <optional>
#include <string>

// A place was picked (a tap on the map, a search, the host's showPlaceInfo): the place selection solver
// decides whether the host takes it or the SDK shows its information.
class ZQRDidSelectPlaceSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRDidSelectPlaceSignal";

    explicit ZQRDidSelectPlaceSignal(std::string placeID, std::optional<ZQRPosition> position = std::nullopt)
        : ZQRSignal(mscClassName), mPlaceID(std::move(placeID)), mPosition(std::move(position))
    {}

    const std::string& getPlaceID() const { return mPlaceID; }
    // Where the place was picked; none when not known.
    const std::optional<ZQRPosition>& getPosition() const { return mPosition; }

private:
    std::string mPlaceID;
    std::optional<ZQRPosition> mPosition;
};
