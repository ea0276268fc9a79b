#pragma once
#include "sdk/framework/ZQRContainerViewComponent.h"

class ZQRComponentRegistry;

// The search button over the map ("locatePlaceButtonView"); its view is the search bar. For now an empty
// container; the choreographer places it below the safe area's top. Main thread only.
class ZQRLocatePlaceButtonView : public ZQRContainerViewComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRLocatePlaceButtonView";

    ZQRLocatePlaceButtonView(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);
};
