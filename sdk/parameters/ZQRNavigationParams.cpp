/*
 * Reads the section's two flags independently, so one missing key leaves the other's value
 * untouched.
 */
#include "sdk/parameters/ZQRNavigationParams.h"

#include "sdk/utilities/ZQRAccessors.h"

#include <nlohmann/json.hpp>

ZQRNavigationParams::ZQRNavigationParams(const nlohmann::json& data)
    : mNavigationViewAvailable(ZQRAccessors::boolForKey(data, "navigationViewAvailable", true)),
      mOptionsButtonAvailable(ZQRAccessors::boolForKey(data, "optionsButtonAvailable", true))
{}
