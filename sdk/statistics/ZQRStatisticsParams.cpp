/*
 * Fills the statistics switches from a JSON section through ZQRAccessors, so a key that is absent,
 * null or unconvertible takes the default given beside it, not the member initializer.
 */
#include "sdk/statistics/ZQRStatisticsParams.h"

#include "sdk/utilities/ZQRAccessors.h"

#include <nlohmann/json.hpp>

ZQRStatisticsParams::ZQRStatisticsParams(const nlohmann::json& data)
    : mEnabled(ZQRAccessors::boolForKey(data, "enabled", false)),
      mLogLocation(ZQRAccessors::boolForKey(data, "logLocation", true)),
      mLogCamera(ZQRAccessors::boolForKey(data, "logCamera", false)),
      mLogInterest(ZQRAccessors::boolForKey(data, "logInterest", true)),
      mTrackedPlaceIDs(
          ZQRAccessors::stringArrayForKey(data, "trackedPlaceIDs").value_or(std::vector<std::string>()))
{}
