#pragma once
#include "camera/ZQRViewMode.h"
#include "sdk/framework/ZQRComponent.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ZQRBuildingMarker;
class ZQRComponentRegistry;
class ZQRExploreSignal;
class ZQRMapLoadedSignal;
class ZQRParametersLoadedSignal;
class ZQRPlaceDataLoadedSignal;
class ZQRPoiDao;
class ZQRResourceManager;
class ZQRThemeLoader;
class ZQRThemeUpdatedSignal;
class ZQRVenueLayout;

namespace QxApplication {
class QxIApplication;
}
namespace QxEngine {
class QxPosition;
}

// The pins above the buildings of a venue that has a global view: in the global view every building has
// one, the explored building's in the accent colours; in any other view the explored building's pin is
// hidden and the others stay in their normal colours. A tap on a pin asks to fly into its building
// (ZQRBuildingMarkerListener).
//
// The pins are made, one per building of the venue layout that has a POI, at its centre 40 m up, when the
// last of the application (ZQRMapLoadedSignal), the venue layout with the resource manager
// (ZQRParametersLoadedSignal) and the POI access (ZQRPlaceDataLoadedSignal) arrives, and made again each
// time one of those signals arrives later (loading a map again re-runs the loading states' work): the pins
// made before are taken out of their layers and dropped first, so there is one pin per building. New pins
// are in no layer until the next ZQRExploreSignal. Before everything is known, or for a venue without a
// global view, explore signals change nothing.
//
// Nothing is reported: a building without a POI gets no pin, a pin the engine does not make is dropped, a
// missing global layer leaves pins out of every layer, a missing texture leaves the previous icon. The
// venue layout, the POI access, the theme loader and the resource manager belong to other components and
// are held weakly; the application is the map loader's. Main thread only, the engine's tap callbacks and
// the resource manager's callbacks included.
class ZQRBuildingOverlay : public ZQRComponent, public std::enable_shared_from_this<ZQRBuildingOverlay>
{
public:
    static constexpr std::string_view mscClassName = "ZQRBuildingOverlay";
    static constexpr const char* mscNormalTextureName = "marker_building_normal";
    static constexpr const char* mscFocusedTextureName = "marker_building_focused";
    // Metres: the altitude of every pin, whatever the POI's.
    static constexpr double mscPinAltitude = 40.0;

    ZQRBuildingOverlay(ZQRMapView* mapView, const nlohmann::json& element);
    // Takes every pin out of its layer and off its listener before letting go of it.
    ~ZQRBuildingOverlay() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    void handleMapLoaded(const ZQRMapLoadedSignal& signal);
    void handleParametersLoaded(const ZQRParametersLoadedSignal& signal);
    void handlePlaceDataLoaded(const ZQRPlaceDataLoadedSignal& signal);
    // Takes the "themeLoader" component: pins take its colours at their next update.
    void handleThemeUpdated(const ZQRThemeUpdatedSignal& signal);
    // Shows, hides and colours the pins for the scene's building and the view mode, once ready.
    void handleExplore(const ZQRExploreSignal& signal);

    // The POI access, the resource manager, the application and the venue layout are known, and the venue
    // has a global view.
    bool isReadyAndSupported() const;
    void createBuildingMarkersIfReadyAndSupported();
    // Drops the pins made before, then makes one per building with a POI, in the venue layout's order.
    void createBuildingMarkers();
    // Makes the building's pin at `position` and appends it; a pin the engine does not make is dropped.
    void createBuildingMarkerWithId(const std::string& buildingId, const QxEngine::QxPosition& position);
    // `buildingId` is the explored building, none for none.
    void updateBuildingMarkers(const std::optional<std::string>& buildingId, ZQRViewMode viewMode);

    const std::vector<std::unique_ptr<ZQRBuildingMarker>>& getMBuildingMarkers() const { return mBuildingMarkers; }
    QxApplication::QxIApplication* getMQxApplication() const { return mQxApplication; }

private:
    void removeBuildingMarkers();
    void loadIcon(std::size_t index, bool focused);

    std::vector<std::unique_ptr<ZQRBuildingMarker>> mBuildingMarkers;
    std::weak_ptr<ZQRVenueLayout> mVenueLayout;
    std::weak_ptr<ZQRResourceManager> mResourceManager;
    QxApplication::QxIApplication* mQxApplication = nullptr;
    std::weak_ptr<ZQRPoiDao> mPoiDao;
    std::weak_ptr<ZQRThemeLoader> mThemeLoader;
};
