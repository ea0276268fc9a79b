#pragma once
#include "framework/ZQRPlace.h"
#include "framework/ZQRPlaceSize.h"
#include "framework/ZQRPlaceVisibilityRamp.h"
#include "framework/ZQRPosition.h"

#include <cstdint>
#include <memory>
#include <string>

class ZQRPlaceOrientation;

// A place the host added at run time (addPlaceID): the place values read from its data, with the icon's
// image, where it stands and how it shows. getPlace answers one of these for such a place. Immutable.
class ZQRPlaceDynamic : public ZQRPlace
{
public:
    // The place part is read from `data` (a JSON object) as for the map's places; null when it cannot be
    // made: an empty identifier, or data without a text under "name". The other values are kept as given.
    static std::shared_ptr<ZQRPlaceDynamic>
    initWithId(const std::string& placeID, std::string imageURL, const std::string& data, ZQRPosition position,
               ZQRPlaceSize size, int64_t anchorMode, int64_t altitudeMode, int64_t displayMode,
               std::shared_ptr<const ZQRPlaceOrientation> orientation, ZQRPlaceVisibilityRamp visibilityRamp);

    const std::string& getImageURL() const { return mImageURL; }
    const ZQRPosition& getPosition() const { return mPosition; }
    const ZQRPlaceSize& getSize() const { return mSize; }
    int64_t getAnchorMode() const { return mAnchorMode; }
    int64_t getAltitudeMode() const { return mAltitudeMode; }
    int64_t getDisplayMode() const { return mDisplayMode; }
    const std::shared_ptr<const ZQRPlaceOrientation>& getOrientation() const { return mOrientation; }
    const ZQRPlaceVisibilityRamp& getVisibilityRamp() const { return mVisibilityRamp; }

    ZQRPlaceDynamic(const ZQRPlace& place, std::string imageURL, ZQRPosition position, ZQRPlaceSize size,
                    int64_t anchorMode, int64_t altitudeMode, int64_t displayMode,
                    std::shared_ptr<const ZQRPlaceOrientation> orientation, ZQRPlaceVisibilityRamp visibilityRamp);

private:
    std::string mImageURL;
    ZQRPosition mPosition;
    ZQRPlaceSize mSize;
    int64_t mAnchorMode;
    int64_t mAltitudeMode;
    int64_t mDisplayMode;
    std::shared_ptr<const ZQRPlaceOrientation> mOrientation;
    ZQRPlaceVisibilityRamp mVisibilityRamp;
};
