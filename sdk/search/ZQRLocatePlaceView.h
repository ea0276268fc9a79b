#pragma once
#include "sdk/framework/ZQRContainerViewComponent.h"

class ZQRComponentRegistry;

// The place search screen ("locatePlaceView"). For now an empty container covering the map view. Main thread only.
class ZQRLocatePlaceView : public ZQRContainerViewComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRLocatePlaceView";

    ZQRLocatePlaceView(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);
};
