/*
 * Reads the compass switch from its JSON section, passing false as the fallback value.
 */
#include "camera/ZQRCompassParams.h"

#include "framework/ZQRAccessors.h"

#include <nlohmann/json.hpp>

ZQRCompassParams::ZQRCompassParams(const nlohmann::json& data)
    : mEnabled(ZQRAccessors::boolForKey(data, "enabled", false))
{}
