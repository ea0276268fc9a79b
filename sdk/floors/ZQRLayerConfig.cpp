/*
 * Fills a layer record from JSON on top of the spatial base, and compares two such records field
 * by field.
 */
#include "sdk/floors/ZQRLayerConfig.h"

#include "sdk/utilities/ZQRAccessors.h"

#include <nlohmann/json.hpp>

ZQRLayerConfig::ZQRLayerConfig(const nlohmann::json& data) : ZQRSpatialConfig(data)
{
    mLodFactor = ZQRAccessors::doubleForKey(data, "lodFactor", 0.0);
    mHostedVisible = ZQRAccessors::boolForKey(data, "hostedVisible", false);
}

bool ZQRLayerConfig::isEqual(const ZQRSpatialConfig* other) const
{
    const auto* layer = dynamic_cast<const ZQRLayerConfig*>(other);
    // The cast gives null for a null pointer too, and the test then stops before the dereference.
    return layer && isEqualToLayerConfig(*layer);
}

bool ZQRLayerConfig::isEqualToLayerConfig(const ZQRLayerConfig& other) const
{
    if (this == &other)
        return true;
    return isEqualToSpatialConfig(other) && mLodFactor == other.mLodFactor &&
           mHostedVisible == other.mHostedVisible;
}
