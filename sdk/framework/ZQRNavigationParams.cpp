/*
 * Reads two availability flags from JSON, each on its own and each with true as the fallback.
 */
#include "sdk/framework/ZQRNavigationParams.h"

#include "sdk/framework/ZQRAccessors.h"

#include <nlohmann/json.hpp>

ZQRNavigationParams::ZQRNavigationParams(const nlohmann::json& data)
    : mNavigationViewAvailable(ZQRAccessors::boolForKey(data, "navigationViewAvailable", true)),
      mOptionsButtonAvailable(ZQRAccessors::boolForKey(data, "optionsButtonAvailable", true))
{}
