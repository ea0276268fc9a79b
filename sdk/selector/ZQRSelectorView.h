#pragma once
#include "sdk/framework/ZQRContainerViewComponent.h"

class ZQRComponentRegistry;

// The building and floor selector over the map ("selectorView"). For now an empty container that places
// itself as the closed selector does: a pill 44 points high whose bottom lies 30 points above the map view's
// safe-area bottom, centred, as wide as its margins around an empty name. The choreographer adds no
// constraints of its own for it. Main thread only.
class ZQRSelectorView : public ZQRContainerViewComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRSelectorView";
    // The closed selector's corner radius, in points.
    static constexpr double mscClosedCornerSize = 22.0;

    ZQRSelectorView(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

protected:
    void layoutContent(platform::View& mapView) override;
};
