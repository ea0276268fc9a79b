#pragma once
#include "framework/ZQRPosition.h"
#include "sdk/framework/ZQRSignal.h"

#include <optional>
#include <string>

// The place listener mediator's answer to ZQRDidSelectPlaceMediatorRequestSignal: the request's place and
// position, and whether the host consumed the selection.
class ZQRDidSelectPlaceMediatorReplySignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRDidSelectPlaceMediatorReplySignal";

    ZQRDidSelectPlaceMediatorReplySignal(std::string placeID, std::optional<ZQRPosition> position,
                                         bool consumeEvent)
        : ZQRSignal(mscClassName), mPlaceID(std::move(placeID)), mPosition(std::move(position)),
          mConsumeEvent(consumeEvent)
    {}

    const std::string& getPlaceID() const { return mPlaceID; }
    const std::optional<ZQRPosition>& getPosition() const { return mPosition; }
    bool getConsumeEvent() const { return mConsumeEvent; }

private:
    std::string mPlaceID;
    std::optional<ZQRPosition> mPosition;
    bool mConsumeEvent;
};
