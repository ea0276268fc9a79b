/*
 * Splits one application parameters document into typed objects, one for each section. The
 * constructor looks up each section by key and hands it to the matching class, so defaults for
 * single values stay in those classes.
 */
#include "framework/ZQRAppParams.h"

#include "camera/ZQRCameraDrivenExplorerParams.h"
#include "camera/ZQRCompassParams.h"
#include "camera/ZQRExploreParams.h"
#include "camera/ZQRLocationParams.h"
#include "camera/ZQRStatisticsParams.h"
#include "framework/ZQRAccessors.h"
#include "framework/ZQRLocatePlaceParams.h"
#include "framework/ZQRNavigationParams.h"
#include "framework/ZQRRoutingParams.h"

#include <nlohmann/json.hpp>

namespace {

// Returns a reference, so the result for a missing section must outlive the call: the shared
// static empty object serves for that. The parameter classes therefore receive an object even when
// their key is absent, and a partial document still yields a full set of parameters.
const nlohmann::json& section(const nlohmann::json& data, const char* key)
{
    static const nlohmann::json empty = nlohmann::json::object();
    const nlohmann::json* value = ZQRAccessors::dictionaryForKey(data, key);
    return value ? *value : empty;
}

} // namespace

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
