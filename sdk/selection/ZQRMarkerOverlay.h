#pragma once
#include "foundation/QxReferenced.h"
#include "sdk/framework/ZQRComponent.h"

#include <memory>
#include <string>
#include <string_view>

class ZQRComponentRegistry;
class ZQRMapLoadedSignal;
class ZQRPlaceDataLoadedSignal;
class ZQRPlaceInfoSignal;
class ZQRPoiDao;
class ZQRResourceManager;
class ZQRStateSignal;
class ZQRThemeLoader;
class ZQRThemeUpdatedSignal;

namespace QxApplication {
class QxIApplication;
}
namespace QxEngine {
class QxAnimationDescriptor;
class QxIAnimationCallback;
} // namespace QxEngine
namespace Qx3DModule {
class QxIGeometryCallback;
class QxPoint;
} // namespace Qx3DModule

// The pin that stands on the place whose information is shown (state placeInfo): it drops onto the place
// when the state is entered, bounces once when it lands and again whenever it is touched, and leaves the map
// when the state is left. One engine point with one icon marker, "marker_place_focused" in the theme's
// accent colours.
//
// The pin is made the first time placeInfo is entered after the map is loaded and kept for the component's
// life: shown by hosting it in the layer of the place's POI, hidden by taking it out of its layer. Entering
// placeInfo moves it to the place of the last ZQRPlaceInfoSignal (place selection posts that signal before
// the state changes) and restarts the drop.
//
// Every missing piece ends the work silently: no point from the engine (the next entry tries again), no POI
// access or no POI for the place (no pin shown), no engine layer of the POI's layer name (the pin is placed
// and animated but not shown), no resource manager when the pin is made (no icon texture), no texture
// delivered (icon unchanged). A theme change after the pin was made does not recolour it.
//
// The engine's callbacks (the drop's end, a tap on the pin) hold the overlay weakly and do nothing once it
// is gone. The application is the map loader's, as ZQRMapLoadedSignal gives it; the POI access, the theme
// loader and the resource manager belong to other components and are held weakly. Main thread only: the
// handlers, the engine's callbacks (from its frame processing) and the resource manager's callbacks.
class ZQRMarkerOverlay : public ZQRComponent, public std::enable_shared_from_this<ZQRMarkerOverlay>
{
public:
    static constexpr std::string_view mscClassName = "ZQRMarkerOverlay";
    // The names the two animations are set on the pin under.
    static constexpr const char* mscDropAnimationName = "drop";
    static constexpr const char* mscBounceAnimationName = "bounce";
    static constexpr const char* mscPinTextureName = "marker_place_focused";
    // Seconds.
    static constexpr float mscDropDuration = 1.0f;
    static constexpr float mscBounceDuration = 0.5f;
    // Metres along the pin's local y axis: where the drop starts, how far the bounce rises.
    static constexpr float mscDropHeight = 5.0f;
    static constexpr float mscBounceHeight = 1.5f;

    ZQRMarkerOverlay(ZQRMapView* mapView, const nlohmann::json& element);
    // Takes the pin out of its layer and off its listener before letting go of it.
    ~ZQRMarkerOverlay() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    void handleMapLoaded(const ZQRMapLoadedSignal& signal);
    void handlePlaceDataLoaded(const ZQRPlaceDataLoadedSignal& signal);
    // Takes the "themeLoader" and "resourceManager" components; the pin keeps its colours.
    void handleThemeUpdated(const ZQRThemeUpdatedSignal& signal);
    void handlePlaceInfo(const ZQRPlaceInfoSignal& signal);
    // Leaving placeInfo hides the pin; entering it shows the pin on the last place and drops it.
    void handleState(const ZQRStateSignal& signal);

    // The descriptors of the two animations, made at the first call; each call puts a fresh functor on the
    // local position channel. The drop's callback starts the bounce.
    QxEngine::QxRefPtr<QxEngine::QxAnimationDescriptor> getDropAnimation();
    QxEngine::QxRefPtr<QxEngine::QxAnimationDescriptor> getBounceAnimation();
    // Starts a bounce of the pin, set on it under mscBounceAnimationName (replacing a bounce under way).
    // Nothing without a pin or an application.
    void bounce();
    // Asks the resource manager for the pin's icon in the current accent colours; nothing without a pin.
    void loadTheme();

    const QxEngine::QxRefPtr<Qx3DModule::QxPoint>& getMPin() const { return mPin; }
    QxApplication::QxIApplication* getMQxApplication() const { return mQxApplication; }
    const std::string& getMPlaceID() const { return mPlaceID; }

private:
    bool createPin();
    void showPinOnPlace();

    QxApplication::QxIApplication* mQxApplication = nullptr;
    QxEngine::QxRefPtr<Qx3DModule::QxPoint> mPin;
    QxEngine::QxRefPtr<Qx3DModule::QxIGeometryCallback> mMarkerListener;
    QxEngine::QxRefPtr<QxEngine::QxIAnimationCallback> mAnimationCallback;
    QxEngine::QxRefPtr<QxEngine::QxAnimationDescriptor> mAnimationDescr;
    QxEngine::QxRefPtr<QxEngine::QxAnimationDescriptor> mUpAndDownAnimationDescr;
    std::string mPlaceID;
    std::weak_ptr<ZQRPoiDao> mPoiDao;
    std::weak_ptr<ZQRResourceManager> mResourceManager;
    std::weak_ptr<ZQRThemeLoader> mThemeLoader;
};
