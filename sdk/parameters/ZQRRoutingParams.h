#pragma once
#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

// The "routingParams" section of the application parameters: "enabled" (true), "accessibleRouteOptionAvailable"
// (false), "accessibleRouteModalities" (none) and "accessibleRouteAttributes" ("escalator", "stairway"), the
// modality and attribute names an accessible route avoids, "routeWidth" (1.0, metres) and
// "recomputeWhenLostDistance" (25.0, metres). A list is taken only when the value is a list (an empty one
// included), keeping its texts; bools and doubles also from numeric texts. Shared, not copied.
class ZQRRoutingParams
{
public:
    // `data` is the section; anything but an object reads as an empty one.
    explicit ZQRRoutingParams(const nlohmann::json& data);

    bool getMEnabled() const { return mEnabled; }
    void setMEnabled(bool enabled) { mEnabled = enabled; }
    bool getMAccessibleRouteOptionAvailable() const { return mAccessibleRouteOptionAvailable; }
    void setMAccessibleRouteOptionAvailable(bool available) { mAccessibleRouteOptionAvailable = available; }
    const std::vector<std::string>& getMAccessibleRouteModalities() const { return mAccessibleRouteModalities; }
    void setMAccessibleRouteModalities(std::vector<std::string> modalities)
    {
        mAccessibleRouteModalities = std::move(modalities);
    }
    const std::vector<std::string>& getMAccessibleRouteAttributes() const { return mAccessibleRouteAttributes; }
    void setMAccessibleRouteAttributes(std::vector<std::string> attributes)
    {
        mAccessibleRouteAttributes = std::move(attributes);
    }
    double getMRouteWidth() const { return mRouteWidth; }
    void setMRouteWidth(double width) { mRouteWidth = width; }
    double getMRecomputeWhenLostDistance() const { return mRecomputeWhenLostDistance; }
    void setMRecomputeWhenLostDistance(double distance) { mRecomputeWhenLostDistance = distance; }

private:
    bool mEnabled;
    bool mAccessibleRouteOptionAvailable;
    std::vector<std::string> mAccessibleRouteModalities;
    std::vector<std::string> mAccessibleRouteAttributes;
    double mRouteWidth;
    double mRecomputeWhenLostDistance;
};
