/*
 * Splits the application parameters into their sections, handing each section's constructor the
 * object under its key. Defaults aren't set here: a section without usable data gets an empty
 * object and its own constructor fills in the values.
 */
#include "sdk/parameters/ZQRAppParams.h"

#include "sdk/camera/ZQRCameraDrivenExplorerParams.h"
#include "sdk/camera/ZQRExploreParams.h"
#include "sdk/compass/ZQRCompassParams.h"
#include "sdk/location/ZQRLocationParams.h"
#include "sdk/parameters/ZQRLocatePlaceParams.h"
#include "sdk/parameters/ZQRNavigationParams.h"
#include "sdk/parameters/ZQRRoutingParams.h"
#include "sdk/statistics/ZQRStatisticsParams.h"
#include "sdk/utilities/ZQRAccessors.h"

#include <nlohmann/json.hpp>

namespace {

const nlohmann::json& section(const nlohmann::json& data, const char* key)
{
    // Static because a reference to it is returned and a local object would be gone by then. The
    // other result points into `data`, so it is valid only as long as `data` is.
    static const nlohmann::json empty = nlohmann::json::object();
    const nlohmann::json* value = ZQRAccessors::dictionaryForKey(data, key);
    return value ? *value : empty;
}

} // namespace

// The camera-driven explorer's key has no "Params" ending, unlike the other seven.
ZQRAppParams::ZQRAppParams(const nlohmann::json& data)
    : mExploreParams(std::make_shared<ZQRExploreParams>(section(data, "exploreParams"))),
      mCompassParams(std::make_shared<ZQRCompassParams>(section(data, "compassParams"))),
      mLocatePlaceParams(std::make_shared<ZQRLocatePlaceParams>(section(data, "locatePlaceParams"))),
      mRoutingParams(std::make_shared<ZQRRoutingParams>(section(data, "routingParams"))),
      mNavigationParams(std::make_shared<ZQRNavigationParams>(section(data, "navigationParams"))),
      mLocationParams(std::make_shared<ZQRLocationParams>(section(data, "locationParams"))),
      mCameraDrivenExplorerParams(
          std::make_shared<ZQRCameraDrivenExplorerParams>(section(data, "cameraDrivenExplorer"))),
      mStatisticsParams(std::make_shared<ZQRStatisticsParams>(section(data, "statisticsParams")))
{}
