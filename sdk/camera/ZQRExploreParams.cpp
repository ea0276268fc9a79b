/*
 * Reads the explore pitch from its parameters section, with mscDefaultPitch as the fallback.
 */
#include "sdk/camera/ZQRExploreParams.h"

#include "sdk/utilities/ZQRAccessors.h"

#include <nlohmann/json.hpp>

ZQRExploreParams::ZQRExploreParams(const nlohmann::json& data)
    : mPitch(ZQRAccessors::doubleForKey(data, "pitch", mscDefaultPitch))
{}
