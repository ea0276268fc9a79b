#pragma once
#include "framework/ZQRLocationTrackingMode.h"
#include "sdk/framework/ZQRContainerViewComponent.h"
#include "sdk/utilities/ZQRLatestRequest.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZQRComponentRegistry;
class ZQRLocationDataSignal;
class ZQRLocationTrackingButtonToggleModesRequestSignal;
class ZQRLocationTrackingModeStateSignal;
class ZQRResourceManager;
class ZQRThemeLoader;
class ZQRThemeUpdatedSignal;

namespace platform {
class Button;
}

// The location tracker button over the map ("locationTrackerView"), 44 points square; the choreographer puts it
// in the lower trailing corner, over the compass, when the location parameters offer it. Disabled while there
// is no valid location (no ZQRLocationDataSignal with a location yet, or the last one without); its picture
// tells the tracking mode. A tap asks for the toggle mode after the current one (wrapping round); the current
// index moves only when the bridge's state signal names a mode of the list.
//
// Pictures come from the resource manager, recoloured with the theme's colours, once ThemeUpdated has made both
// known; until then the button has none. A picture arrives a turn after it was asked for; only the latest
// request's picture is shown. Main thread only.
class ZQRLocationTrackerView : public ZQRContainerViewComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRLocationTrackerView";
    // The container's side, in points.
    static constexpr double mscSize = 44.0;
    // The container's corner radius, in points: a circle.
    static constexpr double mscCornerRadius = 22.0;

    // Calls load().
    ZQRLocationTrackerView(ZQRMapView* mapView, const nlohmann::json& element);
    ~ZQRLocationTrackerView() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    // Sizes the container and fills it with the button, once: showing it again adds no constraints.
    void load();

    // The picture's name for the button: disabled, or enabled in that mode.
    static std::string imageNameForMode(bool enabled, ZQRLocationTrackingMode mode);

    void handleLocationTrackingButtonToggleModesRequest(
        const ZQRLocationTrackingButtonToggleModesRequestSignal& signal);
    void handleLocationTrackingModeState(const ZQRLocationTrackingModeStateSignal& signal);
    void handleLocationData(const ZQRLocationDataSignal& signal);
    void handleThemeUpdated(const ZQRThemeUpdatedSignal& signal);

    const std::shared_ptr<platform::Button>& getMTrackerButton() const { return mTrackerButton; }
    const std::vector<ZQRLocationTrackingMode>& getMToggleTrackingModes() const { return mToggleTrackingModes; }
    size_t getMCurrentToggleTrackingModeIndex() const { return mCurrentToggleTrackingModeIndex; }
    bool getMEnabled() const { return mEnabled; }

private:
    void loadTheme();
    void toggleTrackerMode();
    // The mode of the list entry at the current index; none for an empty list.
    ZQRLocationTrackingMode getCurrentTrackingMode() const;
    void sendLocationTrackingModeRequest(ZQRLocationTrackingMode mode);
    void updateTrackerButtonIcon(ZQRLocationTrackingMode mode);
    void enableTrackerButton(bool enabled);
    // Asks the resource manager for the named picture in its colours; nothing without a resource manager or a
    // theme.
    void requestImage(const std::string& name);

    std::shared_ptr<platform::Button> mTrackerButton;
    std::weak_ptr<ZQRThemeLoader> mThemeLoader;
    std::weak_ptr<ZQRResourceManager> mResourceManager;
    std::vector<ZQRLocationTrackingMode> mToggleTrackingModes;
    size_t mCurrentToggleTrackingModeIndex = 0;
    bool mEnabled = false;
    // A picture arriving for an older request is dropped.
    ZQRLatestRequest mImageRequests;
};
