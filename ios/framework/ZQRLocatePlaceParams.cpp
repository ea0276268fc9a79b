/*
 * Reads whether the locate button is available, passing true as the fallback value.
 */
#include "framework/ZQRLocatePlaceParams.h"

#include "framework/ZQRAccessors.h"

#include <nlohmann/json.hpp>

ZQRLocatePlaceParams::ZQRLocatePlaceParams(const nlohmann::json& data)
    : mButtonAvailable(ZQRAccessors::boolForKey(data, "buttonAvailable", true))
{}
