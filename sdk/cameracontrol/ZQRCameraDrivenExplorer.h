#pragma once
#include "camera/ZQRViewMode.h"
#include "sdk/framework/ZQRComponent.h"

#include <memory>
#include <string>

class ZQRAppParams;
class ZQRBuilding;
class ZQRCameraManager;
class ZQRCameraReadySignal;
class ZQRComponentRegistry;
class ZQRExploreSignal;
class ZQRFloor;
class ZQRMapDragGestureSignal;
class ZQRMapLoadedSignal;
class ZQRParametersLoadedSignal;
class ZQRPlaceDataLoadedSignal;
class ZQRPoiDao;
class ZQRPositionUtils;
class ZQRPositionUtilsReadySignal;
class ZQRSurfaceStableSignal;
class ZQRVenueLayout;

namespace QxApplication {
class QxIApplication;
}
namespace QxEngine {
class QxICamera;
class QxPosition;
struct QxIViewPoint;
} // namespace QxEngine

// Switches between the global view and a building's floors as the user drags the map. After each drag it
// measures the focus distance (metres along the line of sight from the camera to the ground point it looks
// at): close above a building it asks to enter that building, close above open ground, or far from the
// focused building, it asks for the global view. It never moves the camera: it posts explore requests with
// scene updates and learns the outcome from the explore signal, like everyone else.
//
// Works only when the parameters' "cameraDrivenExplorer" section enables it and the venue has a global
// layer; otherwise every handler but those that keep references does nothing. Inactive until the surface is
// stable. Each request it posts turns it off until the next explore signal (whoever caused that) or
// surface-stable signal, so at most one of its requests is in flight.
//
// The distances (recomputed at each surface-stable signal): the largest focus distance needed to frame one
// building at the explore pitch, doubled, is the farthest the camera may be from the focused building before
// the explorer leaves it; the threshold between close and far is the parameter's, or that same distance when
// the parameter is 0. A building takes part through its place in the POI access (its outline); one without
// a place is never entered this way and does not count in the distances.
//
// The venue layout, parameters, position utilities, POI access and camera manager belong to other
// components and are held weakly (the parameters shared); the engine's camera is reached through the
// application of the map-loaded signal, valid while the map is loaded. Main thread only, like the engine.
class ZQRCameraDrivenExplorer : public ZQRComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRCameraDrivenExplorer";

    // Calls load().
    ZQRCameraDrivenExplorer(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    // View mode unknown, no focus, distances 0, interactions off.
    void load();

    void handleMapLoaded(const ZQRMapLoadedSignal& signal);
    void handleParametersLoaded(const ZQRParametersLoadedSignal& signal);
    void handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal);
    void handlePlaceDataLoaded(const ZQRPlaceDataLoadedSignal& signal);
    void handleCameraReady(const ZQRCameraReadySignal& signal);
    void handleSurfaceStable(const ZQRSurfaceStableSignal& signal);
    void handleExplore(const ZQRExploreSignal& signal);
    void handleMapDragGesture(const ZQRMapDragGestureSignal& signal);

    // The parameter section's switch, and a global layer in the venue.
    bool isEnabled() const;
    // Whether the geographic or scene position lies inside the outline of the place; false for a place
    // that the POI access does not know, or without position utilities.
    bool isPositionWithinPlace(const QxEngine::QxPosition& position, const std::string& placeID) const;

    ZQRViewMode getMViewMode() const { return mViewMode; }
    const std::shared_ptr<ZQRBuilding>& getMFocusedBuilding() const { return mFocusedBuilding; }
    const std::shared_ptr<ZQRFloor>& getMFocusedFloor() const { return mFocusedFloor; }
    double getMDistanceThreshold() const { return mDistanceThreshold; }
    double getMMaxViewpointDistance() const { return mMaxViewpointDistance; }
    bool getMHandleMapInteractions() const { return mHandleMapInteractions; }

private:
    QxEngine::QxICamera* getCamera() const;
    void computeDistances();
    // The building whose place contains the focus point; empty for open ground.
    std::string getBuildingUnderFocus(const QxEngine::QxIViewPoint& viewPoint) const;
    void sendGlobalRequest();
    void sendFloorRequest(const std::string& buildingID);

    QxApplication::QxIApplication* mQxApplication = nullptr;
    std::weak_ptr<ZQRVenueLayout> mVenueLayout;
    std::shared_ptr<ZQRAppParams> mAppParams;
    std::weak_ptr<ZQRPositionUtils> mPositionUtils;
    std::weak_ptr<ZQRPoiDao> mPoiDao;
    std::weak_ptr<ZQRCameraManager> mCameraManager;
    ZQRViewMode mViewMode = ZQRViewMode::eUnknown;
    std::shared_ptr<ZQRBuilding> mFocusedBuilding;
    std::shared_ptr<ZQRFloor> mFocusedFloor;
    // Metres.
    double mDistanceThreshold = 0.0;
    double mMaxViewpointDistance = 0.0;
    bool mHandleMapInteractions = false;
};
