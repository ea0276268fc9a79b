#pragma once
#include "foundation/QxPosition.h"
#include "foundation/QxReferenced.h"
#include "framework/ZQRLocationOverlayInterface.h"
#include "sdk/framework/ZQRComponent.h"

#include <memory>
#include <optional>
#include <string_view>

class ZQRAppParams;
class ZQRCompassDataSignal;
class ZQRCompassStateSignal;
class ZQRComponentRegistry;
class ZQRLocation;
class ZQRLocationDataSignal;
class ZQRMapLoadedSignal;
class ZQRParametersLoadedSignal;
class ZQRPositionUtils;
class ZQRPositionUtilsReadySignal;
class ZQRResourceManager;
class ZQRThemeLoader;
class ZQRThemeUpdatedSignal;
class ZQRVenueLayout;

namespace QxApplication {
class QxIApplication;
}
namespace Qx3DModule {
class QxPoint;
}

// The user's accepted location on the map ("locationOverlay"): up to three engine points on the floor's layer
// of the location's scene, the position pin, the accuracy circle under it (twice the accuracy across, in
// metres) and the heading marker that shows the device's compass heading. A move of at least
// mscMinimumAnimatedDistance on the same layer glides all of them over mscAnimationDuration; any other move
// puts them there at once and on the new layer. A ZQRLocationDataSignal without location takes them all off.
//
// The pin is made with the first location whose scene has an engine layer, the circle with the first one of
// positive accuracy, the heading marker with the first compass heading while the compass parameters leave the
// camera alone ("compassParams" off) and the host allows the marker (setCompassHeadingMarkerVisible); a marker
// made by a heading has no layer until the next location.
//
// Every later step of an update reads the pin: while the engine makes none (no 3D module, no marker technique)
// the update stops there, so nothing is shown (a heading marker made before has no layer yet), and the reason
// goes to the engine's log once. A missing circle or heading marker only leaves that marker out; the next
// update tries again.
//
// The application is the map loader's, from ZQRMapLoadedSignal; the venue layout, the parameters, the theme
// loader and the resource manager belong to other components and are held weakly. Main thread only: the
// handlers, the engine calls, the resource manager's texture callbacks.
class ZQRLocationOverlay : public ZQRComponent,
                           public ZQRLocationOverlayInterface,
                           public std::enable_shared_from_this<ZQRLocationOverlay>
{
public:
    static constexpr std::string_view mscClassName = "ZQRLocationOverlay";
    // The name the move animation is set on each marker under.
    static constexpr const char* mscAnimationName = "LocationOverlayAnimation";
    // Seconds.
    static constexpr float mscAnimationDuration = 0.5f;
    // Metres: a shorter move on the same layer jumps.
    static constexpr double mscMinimumAnimatedDistance = 0.1;
    static constexpr const char* mscPinTextureName = "marker_position";
    static constexpr const char* mscAccuracyTextureName = "marker_location_accuracy";
    static constexpr const char* mscHeadingTextureName = "marker_location_heading";

    ZQRLocationOverlay(ZQRMapView* mapView, const nlohmann::json& element);
    // Takes every marker off its layer and lets go of it.
    ~ZQRLocationOverlay() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    void handleMapLoaded(const ZQRMapLoadedSignal& signal);
    void handleParametersLoaded(const ZQRParametersLoadedSignal& signal);
    void handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal);
    // Takes the "themeLoader" and "resourceManager" components and recolours the markers made so far.
    void handleThemeUpdated(const ZQRThemeUpdatedSignal& signal);
    void handleLocationData(const ZQRLocationDataSignal& signal);
    void handleCompassData(const ZQRCompassDataSignal& signal);
    // The device heading switched off takes the heading marker away.
    void handleCompassState(const ZQRCompassStateSignal& signal);

    // False also takes the heading marker off at once; compass headings make none until it is true again.
    void setCompassHeadingMarkerVisible(bool visible) override;
    bool getCompassHeadingMarkerVisible() override { return mHeadingVisible; }

    // Puts the markers on the location; nothing when its scene has no engine layer.
    void updateLocationOverlay(const ZQRLocation& location);
    void removeLocationOverlay();
    // Degrees clockwise from north.
    void updateHeading(float heading);

    const QxEngine::QxRefPtr<Qx3DModule::QxPoint>& getMPin() const { return mPin; }
    const QxEngine::QxRefPtr<Qx3DModule::QxPoint>& getMAccuracy() const { return mAccuracy; }
    const QxEngine::QxRefPtr<Qx3DModule::QxPoint>& getMHeading() const { return mHeading; }

private:
    enum class Marker
    {
        ePin,
        eAccuracy,
        eHeading
    };

    // Make the marker unless it exists; false when there is none afterwards.
    bool createMarker(Marker kind);
    void removeMarker(QxEngine::QxRefPtr<Qx3DModule::QxPoint>& marker);
    // Asks the resource manager for each existing marker's icon in the theme's colours.
    void loadTheme();
    void logMissingPin();

    QxEngine::QxRefPtr<Qx3DModule::QxPoint> mPin;
    QxEngine::QxRefPtr<Qx3DModule::QxPoint> mAccuracy;
    QxEngine::QxRefPtr<Qx3DModule::QxPoint> mHeading;
    // Where the pin was last put, and where its glide there started (none: it jumped), in scene coordinates
    // of its layer's frame.
    std::optional<QxEngine::QxPosition> mPinAt;
    std::optional<QxEngine::QxPosition> mGlideFrom;
    bool mHeadingVisible = true;
    // The pin's failure is logged once per overlay, not once per location.
    bool mMissingPinLogged = false;
    QxApplication::QxIApplication* mQxApplication = nullptr;
    std::shared_ptr<ZQRPositionUtils> mPositionUtils;
    std::weak_ptr<ZQRVenueLayout> mVenueLayout;
    std::weak_ptr<ZQRAppParams> mAppParams;
    std::weak_ptr<ZQRThemeLoader> mThemeLoader;
    std::weak_ptr<ZQRResourceManager> mResourceManager;
};
