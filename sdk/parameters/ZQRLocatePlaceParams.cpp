/*
 * Reads the section's one flag, which is true unless the data says otherwise.
 */
#include "sdk/parameters/ZQRLocatePlaceParams.h"

#include "sdk/utilities/ZQRAccessors.h"

#include <nlohmann/json.hpp>

ZQRLocatePlaceParams::ZQRLocatePlaceParams(const nlohmann::json& data)
    : mButtonAvailable(ZQRAccessors::boolForKey(data, "buttonAvailable", true))
{}
