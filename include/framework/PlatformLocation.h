#pragma once

namespace platform {

// A fix of the device's position as the host's positioning gives it (the map has no location source of its
// own). A plain value the host fills in and hands to ZQRMapView::createLocationFromLocation.
struct Location
{
    // Degrees, WGS84.
    double latitude = 0.0;
    double longitude = 0.0;
    // Metres; meaningful only when verticalAccuracy is not negative.
    double altitude = 0.0;
    // Metres; negative: invalid (the host has no such accuracy).
    double horizontalAccuracy = 0.0;
    // Metres; exactly -1 marks an altitude the host could not measure, which places the fix by the venue's
    // default rather than by floor heights.
    double verticalAccuracy = -1.0;
    // Direction of travel in degrees clockwise from north; negative: none.
    double course = -1.0;
    // When the fix was taken, seconds since 1970-01-01 00:00:00 UTC.
    double timestamp = 0.0;
};

} // namespace platform
