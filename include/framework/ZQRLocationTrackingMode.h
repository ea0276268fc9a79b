#pragma once
#include <cstdint>

// What the map does with the locations the host feeds. A plain number rather than an enumeration: a host may
// set any value, which is stored and broadcast as it is (the tracker button shows it as "no valid location").
using ZQRLocationTrackingMode = int64_t;

// Locations are drawn; the camera is not moved by them (navigation moves it along instructions only here).
inline constexpr ZQRLocationTrackingMode ZQRLocationTrackingModeNone = 0;
// Locations are drawn; nothing of the map moves the camera for locations or navigation instructions.
inline constexpr ZQRLocationTrackingMode ZQRLocationTrackingModeCustom = 1;
// Every accepted location moves the camera onto it, and the device heading is switched on.
inline constexpr ZQRLocationTrackingMode ZQRLocationTrackingModeFollow = 2;
