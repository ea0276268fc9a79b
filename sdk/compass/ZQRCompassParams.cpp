/*
 * Reads one flag from the section, false when it is absent.
 */
#include "sdk/compass/ZQRCompassParams.h"

#include "sdk/utilities/ZQRAccessors.h"

#include <nlohmann/json.hpp>

ZQRCompassParams::ZQRCompassParams(const nlohmann::json& data)
    : mEnabled(ZQRAccessors::boolForKey(data, "enabled", false))
{}
