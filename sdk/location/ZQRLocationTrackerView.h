#pragma once
#include "sdk/framework/ZQRContainerViewComponent.h"

class ZQRComponentRegistry;

// The location tracker button over the map ("locationTrackerView"). For now its container only, 44 points
// square; the choreographer puts it in the lower trailing corner, over the compass. Main thread only.
class ZQRLocationTrackerView : public ZQRContainerViewComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRLocationTrackerView";
    // The container's side, in points.
    static constexpr double mscSize = 44.0;

    // Calls load().
    ZQRLocationTrackerView(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    // Sizes the container, once: showing it again adds no constraints.
    void load();
};
