#pragma once
#include "sdk/framework/ZQRContainerViewComponent.h"

#include <memory>
#include <optional>

class ZQRCameraContextUpdateSignal;
class ZQRCameraManager;
class ZQRCameraReadySignal;
class ZQRComponentRegistry;
class ZQRCompassDataSignal;
class ZQRCompassStateSignal;
class ZQRResourceManager;
class ZQRThemeLoader;
class ZQRThemeUpdatedSignal;

namespace platform {
class Button;
}

// The compass button over the map ("compassView"): a circle 44 points across whose icon ("icon_compass")
// points north, turning with every heading (ZQRCompassDataSignal) and every move of the camera
// (ZQRCameraContextUpdateSignal), whichever came last; a tap asks the compass data source for the opposite of
// the last announced state, and the icon's colour follows the announced state (ZQRCompassStateSignal), not
// the tap. The button is enabled only on a device with a compass (asked at construction). Colours and the
// icon come with the first ThemeUpdated (the "themeLoader" and "resourceManager" components are looked up
// then); before it, or when the theme lacks one of the colours, no icon is asked for. The choreographer puts
// it in the lower trailing corner. Main thread only.
class ZQRCompassView : public ZQRContainerViewComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRCompassView";
    // The container's side, in points.
    static constexpr double mscSize = 44.0;
    // How long the icon takes to turn to a new heading, seconds (linearly).
    static constexpr double mscRotationSeconds = 0.1;
    static constexpr const char* mscImageName = "icon_compass";

    // Calls load().
    ZQRCompassView(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    // Builds the button inside the container and sizes both, once: showing it again adds no constraints.
    void load();
    // Colours the container as a raised circle and asks for the icon of the current state.
    void loadTheme();
    // The button's action: asks for the opposite of the last announced state.
    void toggleCompassMode();
    void requestCompassModeChange(bool enabled);
    // Asks the resource manager for the icon coloured for the state; it becomes the button's background.
    void setCompassImage(bool enabled);
    // Turns the icon so that it points north on a screen facing `degrees` (clockwise from north).
    void updateCompassView(double degrees);

    void handleCompassState(const ZQRCompassStateSignal& signal);
    void handleCompassData(const ZQRCompassDataSignal& signal);
    void handleCameraContextUpdate(const ZQRCameraContextUpdateSignal& signal);
    void handleCameraReady(const ZQRCameraReadySignal& signal);
    void handleThemeUpdated(const ZQRThemeUpdatedSignal& signal);

    const std::shared_ptr<platform::Button>& getMCompassButton() const { return mCompassButton; }
    bool getMIsCompassEnabled() const { return mIsCompassEnabled; }

private:
    std::shared_ptr<platform::Button> mCompassButton;
    // What the button's action reaches the component through: the window keeps the view a touch began on,
    // so the button may outlive the component while a finger is down.
    std::shared_ptr<ZQRCompassView*> mSelf;
    bool mIsCompassEnabled = false;
    // The heading the icon last turned to, degrees: a camera that moves without turning (a pan, every
    // frame of it) starts no animation.
    std::optional<double> mShownDegrees;
    // Weak: the camera manager belongs to the state machine, and holds the engine's objects.
    std::weak_ptr<ZQRCameraManager> mCameraManager;
    std::weak_ptr<ZQRThemeLoader> mThemeLoader;
    std::weak_ptr<ZQRResourceManager> mResourceManager;
};
