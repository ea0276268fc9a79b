#pragma once
#include "sdk/framework/ZQRSignal.h"

#include <optional>
#include <string>

// The search screen's answer to ZQRLocatePlaceRequestSignal: for the requester of that id (none when no
// request was waiting), the chosen place's id (none when the user went back). Every requester hears every
// answer and acts only on one addressed to its own component id.
class ZQRLocatePlaceFinishSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRLocatePlaceFinishSignal";

    ZQRLocatePlaceFinishSignal(std::optional<std::string> receiverID, std::optional<std::string> placeID)
        : ZQRSignal(mscClassName), mReceiverID(std::move(receiverID)), mPlaceID(std::move(placeID))
    {}

    const std::optional<std::string>& getMReceiverID() const { return mReceiverID; }
    const std::optional<std::string>& getMPlaceID() const { return mPlaceID; }

    // Whether the answer is addressed to the component of that id.
    bool isFor(const std::string& componentID) const { return mReceiverID && *mReceiverID == componentID; }

private:
    std::optional<std::string> mReceiverID;
    std::optional<std::string> mPlaceID;
};
