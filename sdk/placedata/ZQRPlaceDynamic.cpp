/*
 * Makes a place at run time from an ID, JSON text and display settings. initWithId has
 * ZQRPlaceData build a base place from the ID and the parsed text, and the constructor then copies
 * that base and adds the settings to it. A caller gets null when the ID is empty or no base place
 * could be made.
 */
#include "framework/ZQRPlaceDynamic.h"

#include "sdk/placedata/ZQRPlaceData.h"

#include <nlohmann/json.hpp>

std::shared_ptr<ZQRPlaceDynamic>
ZQRPlaceDynamic::initWithId(const std::string& placeID, std::string imageURL, const std::string& data,
                            ZQRPosition position, ZQRPlaceSize size, int64_t anchorMode, int64_t altitudeMode,
                            int64_t displayMode, std::shared_ptr<const ZQRPlaceOrientation> orientation,
                            ZQRPlaceVisibilityRamp visibilityRamp)
{
    if (placeID.empty())
        return nullptr;
    // Parsing has exceptions turned off, so malformed text goes on as a discarded JSON value
    // instead of throwing out of this call.
    const std::shared_ptr<ZQRPlace> place =
        ZQRPlaceData::namedPlaceWithIDAndData(placeID, nlohmann::json::parse(data, nullptr, false));
    if (!place)
        return nullptr;
    return std::make_shared<ZQRPlaceDynamic>(*place, std::move(imageURL), std::move(position), size, anchorMode,
                                             altitudeMode, displayMode, std::move(orientation), visibilityRamp);
}

ZQRPlaceDynamic::ZQRPlaceDynamic(const ZQRPlace& place, std::string imageURL, ZQRPosition position,
                                 ZQRPlaceSize size, int64_t anchorMode, int64_t altitudeMode, int64_t displayMode,
                                 std::shared_ptr<const ZQRPlaceOrientation> orientation,
                                 ZQRPlaceVisibilityRamp visibilityRamp)
    : ZQRPlace(place), mImageURL(std::move(imageURL)), mPosition(std::move(position)), mSize(size),
      mAnchorMode(anchorMode), mAltitudeMode(altitudeMode), mDisplayMode(displayMode),
      mOrientation(std::move(orientation)), mVisibilityRamp(visibilityRamp)
{}
