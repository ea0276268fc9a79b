#pragma once
#include "framework/ZQRPosition.h"

#include <string>
#include <variant>

// The point the camera looks at now, as a framing target.
struct ZQRCameraFocalPoint
{
    bool operator==(const ZQRCameraFocalPoint&) const = default;
};

// What a camera update frames: a place (its identifier), a position, or the camera's focal point.
using ZQRCameraTarget = std::variant<std::string, ZQRPosition, ZQRCameraFocalPoint>;
