/*
 * Reads the tracker button's availability from its parameter section, once, at construction.
 */
#include "sdk/location/ZQRLocationParams.h"

#include "sdk/utilities/ZQRAccessors.h"

#include <nlohmann/json.hpp>

ZQRLocationParams::ZQRLocationParams(const nlohmann::json& data)
    : mButtonAvailable(ZQRAccessors::boolForKey(data, "buttonAvailable", false))
{}
