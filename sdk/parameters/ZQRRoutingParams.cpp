/*
 * Fills the routing settings once, from JSON, giving a key that cannot be read its own default, so
 * a partial section still yields a complete object.
 */
#include "sdk/parameters/ZQRRoutingParams.h"

#include "sdk/utilities/ZQRAccessors.h"

#include <nlohmann/json.hpp>

// value_or steps in for a missing list, not for an empty one: "accessibleRouteAttributes": []
// leaves nothing to avoid.
ZQRRoutingParams::ZQRRoutingParams(const nlohmann::json& data)
    : mEnabled(ZQRAccessors::boolForKey(data, "enabled", true)),
      mAccessibleRouteOptionAvailable(ZQRAccessors::boolForKey(data, "accessibleRouteOptionAvailable", false)),
      mAccessibleRouteModalities(
          ZQRAccessors::stringArrayForKey(data, "accessibleRouteModalities").value_or(std::vector<std::string>())),
      mAccessibleRouteAttributes(ZQRAccessors::stringArrayForKey(data, "accessibleRouteAttributes")
                                     .value_or(std::vector<std::string>{"escalator", "stairway"})),
      mRouteWidth(ZQRAccessors::doubleForKey(data, "routeWidth", 1.0)),
      mRecomputeWhenLostDistance(ZQRAccessors::doubleForKey(data, "recomputeWhenLostDistance", 25.0))
{}
