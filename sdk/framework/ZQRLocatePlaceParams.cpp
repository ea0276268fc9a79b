/*
 * Reads one button flag from JSON, passing true as the fallback.
 */
#include "sdk/framework/ZQRLocatePlaceParams.h"

#include "sdk/framework/ZQRAccessors.h"

#include <nlohmann/json.hpp>

ZQRLocatePlaceParams::ZQRLocatePlaceParams(const nlohmann::json& data)
    : mButtonAvailable(ZQRAccessors::boolForKey(data, "buttonAvailable", true))
{}
