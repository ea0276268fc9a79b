#pragma once
#include "camera/ZQRCameraHeading.h"

// Take the heading of a place. Equal to another of this kind with the same place identifier text.
class ZQRCameraHeadingPOI : public ZQRCameraHeading
{
public:
    explicit ZQRCameraHeadingPOI(std::string placeID) : mPlaceID(std::move(placeID)) {}

    const std::string& getPlaceID() const { return mPlaceID; }

    bool isEqual(const ZQRCameraHeading* other) const override
    {
        const auto* poi = dynamic_cast<const ZQRCameraHeadingPOI*>(other);
        return poi && poi->mPlaceID == mPlaceID;
    }
    std::shared_ptr<const ZQRCameraHeading> copy() const override
    {
        return std::make_shared<const ZQRCameraHeadingPOI>(mPlaceID);
    }

private:
    std::string mPlaceID;
};
