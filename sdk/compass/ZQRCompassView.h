#pragma once
#include "sdk/framework/ZQRContainerViewComponent.h"

class ZQRComponentRegistry;

// The compass button over the map ("compassView"): so far its container, 44 points square; the
// choreographer puts it in the lower trailing corner. Main thread only.
class ZQRCompassView : public ZQRContainerViewComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRCompassView";
    // The container's side, in points.
    static constexpr double mscSize = 44.0;

    // Calls load().
    ZQRCompassView(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    // Sizes the container, once: showing it again adds no constraints.
    void load();
};
