#include "sdk/camera/ZQRCameraDrivenExplorerParams.h"

#include "sdk/utilities/ZQRAccessors.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

ZQRCameraDrivenExplorerParams::ZQRCameraDrivenExplorerParams(const nlohmann::json& data)
    : mEnabled(ZQRAccessors::boolForKey(data, "enabled", true))
{
    // A downloaded file may hold any number: saturate rather than wrap into a negative distance.
    const int64_t threshold = ZQRAccessors::integerForKey(data, "distanceThreshold", 0);
    mDistanceThreshold = static_cast<int32_t>(
        std::clamp<int64_t>(threshold, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
