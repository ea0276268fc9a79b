#pragma once
#include <cstdint>

// Why the camera moves, carried by explore requests and explore signals.
enum class ZQRCameraMoveReason : int64_t
{
    // The layer's own components (every request as made).
    eInternal = 0,
    // The host's camera calls through the map interface.
    eAPI = 1,
    // A drag gesture.
    eGesture = 2,
};
