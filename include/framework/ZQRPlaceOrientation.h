#pragma once
#include <memory>

class ZQRPlaceOrientationFacing;
class ZQRPlaceOrientationFixed;
class ZQRPlaceOrientationFlat;

// How the icon of a host's place stands on the map: one of the kinds below, made by the factories here.
class ZQRPlaceOrientation
{
public:
    virtual ~ZQRPlaceOrientation() = default;

    // Turned to the camera.
    static std::shared_ptr<ZQRPlaceOrientationFacing> placeOrientationFacing();
    // Lying flat in the ground plane.
    static std::shared_ptr<ZQRPlaceOrientationFlat> placeOrientationFlat();
    // Lying flat with a fixed heading, degrees.
    static std::shared_ptr<ZQRPlaceOrientationFixed> placeOrientationFixedWithHeading(float heading);

protected:
    ZQRPlaceOrientation() = default;
};
