#pragma once
#include "framework/ZQRPosition.h"

#include <optional>
#include <string>

// The user's location on the map: where it lies (with its building and floor), the direction of travel and
// the horizontal accuracy. An immutable, copyable value, made by ZQRMapView::createLocationFromLocation or by
// the host itself.
class ZQRLocation
{
public:
    // Bearing and accuracies within this tolerance are equal.
    static constexpr double mscPrecision = 0.0001;

    // No position, bearing 0, accuracy 0: a location equal to no other.
    ZQRLocation() = default;
    // bearing: degrees clockwise from north, negative when there is none; accuracy: metres.
    ZQRLocation(ZQRPosition position, double bearing, double accuracy);

    // Null for the location without position.
    const ZQRPosition* getPosition() const { return mPosition ? &*mPosition : nullptr; }
    double getBearing() const { return mBearing; }
    double getAccuracy() const { return mAccuracy; }

    // The same object; else both have positions, equal ones, and bearings and accuracies each within
    // mscPrecision. A location without position equals no other, not even another one without position.
    bool isEqualToLocation(const ZQRLocation& other) const;
    // False for null; otherwise isEqualToLocation.
    bool isEqual(const ZQRLocation* other) const;
    // "Pos: <position> Accuracy: <accuracy> Bearing: <bearing>", six decimals each; "(null)" for no position.
    std::string description() const;

private:
    std::optional<ZQRPosition> mPosition;
    double mBearing = 0.0;
    double mAccuracy = 0.0;
};
