#pragma once
#include <string>

// A bare latitude and longitude, in degrees. Immutable value.
class ZQRLatLng
{
public:
    // The tolerance of equality, in degrees: a hundred times coarser than a ZQRPosition's.
    static constexpr double mscPrecision = 0.0001;

    ZQRLatLng() = default;
    ZQRLatLng(double latitude, double longitude) : mLatitude(latitude), mLongitude(longitude) {}

    double getLatitude() const { return mLatitude; }
    double getLongitude() const { return mLongitude; }

    // Latitudes and longitudes each within mscPrecision (inclusive); a NaN equals nothing.
    bool isEqual(const ZQRLatLng& other) const;
    // False for null; true for the same object; otherwise as above.
    bool isEqual(const ZQRLatLng* other) const;
    // "{lat=<latitude>, lng=<longitude>}", six decimals each.
    std::string description() const;

private:
    double mLatitude = 0.0;
    double mLongitude = 0.0;
};
