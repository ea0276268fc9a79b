#pragma once
#include "framework/ZQRPosition.h"
#include "sdk/framework/ZQRSignal.h"

#include <optional>
#include <string>

// A picked place that the host did not take: the SDK shows its information (the state machine enters the
// place information state on this signal, after every handler of it has run).
class ZQRPlaceInfoSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRPlaceInfoSignal";

    ZQRPlaceInfoSignal(std::string placeID, std::optional<ZQRPosition> position)
        : ZQRSignal(mscClassName), mPlaceID(std::move(placeID)), mPosition(std::move(position))
    {}

    const std::string& getMPlaceID() const { return mPlaceID; }
    // Where the place was picked; none when not known.
    const std::optional<ZQRPosition>& getMPosition() const { return mPosition; }

private:
    std::string mPlaceID;
    std::optional<ZQRPosition> mPosition;
};
