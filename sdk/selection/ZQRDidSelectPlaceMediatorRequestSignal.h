#pragma once
#include "framework/ZQRPosition.h"
#include "sdk/framework/ZQRSignal.h"

#include <optional>
#include <string>

// Asks the place listener mediator whether the host takes a selected place; it always answers with
// ZQRDidSelectPlaceMediatorReplySignal. Posted by the place selection solver.
class ZQRDidSelectPlaceMediatorRequestSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRDidSelectPlaceMediatorRequestSignal";

    explicit ZQRDidSelectPlaceMediatorRequestSignal(std::string placeID,
                                                    std::optional<ZQRPosition> position = std::nullopt)
        : ZQRSignal(mscClassName), mPlaceID(std::move(placeID)), mPosition(std::move(position))
    {}

    const std::string& getPlaceID() const { return mPlaceID; }
    const std::optional<ZQRPosition>& getPosition() const { return mPosition; }

private:
    std::string mPlaceID;
    std::optional<ZQRPosition> mPosition;
};
