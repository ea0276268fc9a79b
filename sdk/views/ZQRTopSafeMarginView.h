#pragma once
#include "sdk/framework/ZQRContainerViewComponent.h"

#include <memory>

class ZQRAppParams;
class ZQRComponentRegistry;
class ZQRParametersLoadedSignal;
class ZQRThemeLoader;
class ZQRThemeUpdatedSignal;

// The band in the theme's primary colour between the top of the map view and the top of its safe area,
// shown over the route screen ("topSafeMarginView"; the choreographer gives it its place). It takes no
// touches: they reach the views below. The colour is read again on every ThemeUpdated, so it follows the
// light and dark appearance; without a "themeLoader" component, or a theme without that colour, the band
// keeps the colour it has. Main thread only.
class ZQRTopSafeMarginView : public ZQRContainerViewComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRTopSafeMarginView";

    // Calls load().
    ZQRTopSafeMarginView(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    // Switches the band's user interaction off.
    void load();

    void handleThemeUpdated(const ZQRThemeUpdatedSignal& signal);
    // Keeps the parameters; nothing in the band depends on them.
    void handleParametersLoaded(const ZQRParametersLoadedSignal& signal);

private:
    std::weak_ptr<ZQRThemeLoader> mThemeLoader;
    std::shared_ptr<ZQRAppParams> mAppParams;
};
