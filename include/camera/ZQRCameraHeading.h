#pragma once
#include <memory>
#include <string>

// The heading a camera update asks for, one of three kinds: keep the camera's (ZQRCameraHeadingCurrent),
// take a place's (ZQRCameraHeadingPOI), or a value in degrees (ZQRCameraHeadingValue). Only the kinds are
// made, through the factories here. Immutable: shared as std::shared_ptr<const ZQRCameraHeading>.
class ZQRCameraHeading
{
public:
    virtual ~ZQRCameraHeading() = default;

    static std::shared_ptr<const ZQRCameraHeading> cameraHeadingCurrent();
    static std::shared_ptr<const ZQRCameraHeading> cameraHeadingForPlaceID(std::string placeID);
    // A NaN becomes 0 (north).
    static std::shared_ptr<const ZQRCameraHeading> cameraHeadingWithHeading(float heading);

    // True for the same object; otherwise the kind's own equality: a value of another kind is never equal.
    bool isEqualToHeading(const ZQRCameraHeading* other) const;
    virtual bool isEqual(const ZQRCameraHeading* other) const = 0;
    // A new object of the same kind with the same field.
    virtual std::shared_ptr<const ZQRCameraHeading> copy() const = 0;
};
