#pragma once
#include "camera/ZQRCameraTarget.h"
#include "camera/ZQRViewMode.h"
#include "sdk/framework/ZQRComponent.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZQRAnimationCallback;
class ZQRAppParams;
class ZQRCameraUpdate;
class ZQRComponentRegistry;
class ZQRDatasetSelectedSignal;
class ZQRExploreRequestSignal;
class ZQRManipulatorReadySignal;
class ZQRParametersLoadedSignal;
class ZQRPlaceDataLoadedSignal;
class ZQRPoiDao;
class ZQRPositionUtils;
class ZQRPositionUtilsReadySignal;
class ZQRSceneContext;
class ZQRSceneUpdate;
class ZQRSurfaceStableSignal;
class ZQRVenueLayout;

// The one receiver of explore requests (ZQRExploreRequestSignal): it works out the view mode and the focused
// building and floor each request leads to, and broadcasts the outcome as ZQRExploreSignal for the camera
// manager, the floor and building managers, the markers and the host's map listener.
//
// Readiness: requests are held, in arrival order, until the dataset is selected, the surface is stable and
// the manipulator is ready (the flags are never cleared). Each of these three signals, once all have come,
// re-posts the held requests asynchronously in order; when none are held, it first adds the default request
// (the initial camera update, not animated), so a readiness signal that comes again brings the camera back
// to the initial view. Re-posted requests come back through handleExploreRequest.
//
// A request that resolves to no view mode (eUnknown) changes nothing and posts nothing. Every signal goes
// asynchronously with the map view as sender. The venue layout, position utilities and POI access are held
// weakly: their owners outlive the solver's use of them. Main thread only.
class ZQRExploreSolver : public ZQRComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRExploreSolver";

    // Calls load().
    ZQRExploreSolver(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    // View mode unknown, no focus, not ready, nothing held.
    void load();

    // The focus becomes the venue's default scene.
    void handleParametersLoaded(const ZQRParametersLoadedSignal& signal);
    void handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal);
    void handlePlaceDataLoaded(const ZQRPlaceDataLoadedSignal& signal);
    void handleDatasetSelected(const ZQRDatasetSelectedSignal& signal);
    void handleSurfaceStable(const ZQRSurfaceStableSignal& signal);
    void handleManipulatorReady(const ZQRManipulatorReadySignal& signal);
    void handleExploreRequest(const ZQRExploreRequestSignal& signal);

    bool isReadyToHandleExploreRequests() const;
    // The global view of the venue when it has one, else the focused building, else the camera as it is.
    std::shared_ptr<const ZQRCameraUpdate> getInitialCameraUpdate() const;
    // The same update with only the targets that survive sanitizeTargets.
    std::shared_ptr<const ZQRCameraUpdate> sanitizeCameraUpdate(const ZQRCameraUpdate& cameraUpdate) const;
    // In order: the focal point; a place the POI access knows; a position the utilities call valid.
    std::vector<ZQRCameraTarget> sanitizeTargets(const std::vector<ZQRCameraTarget>& targets) const;
    // The scene a camera update's first target lies in (the focus without targets or for the focal point);
    // null for none.
    std::shared_ptr<const ZQRSceneContext> getSceneContext(const ZQRCameraUpdate& cameraUpdate) const;
    // A floor wins over a building; neither is the outside. Null when the one given is unknown.
    std::shared_ptr<const ZQRSceneContext>
    getSceneContextBuildingID(const std::optional<std::string>& buildingID,
                              const std::optional<std::string>& floorID) const;
    // The global layer's name, a building, a floor or a place, tried in that order.
    std::shared_ptr<const ZQRSceneContext> getSceneContextForID(const std::string& identifier) const;
    // The focus when it is that building; else a floor of it connected to the focused floor (the last one
    // listed); else its default scene.
    std::shared_ptr<const ZQRSceneContext> getSceneContextForBuildingID(const std::string& buildingID) const;
    std::shared_ptr<const ZQRSceneContext> getSceneContextForFloorID(const std::string& floorID) const;
    // The target scene when it names a building and a floor, else the current focus.
    std::shared_ptr<const ZQRSceneContext> getFocusedSceneContext(const ZQRSceneContext* targetScene) const;
    // The mode a request for `viewMode` gets in `sceneContext` (null counts as not outside); eUnknown drops it.
    ZQRViewMode getViewMode(ZQRViewMode viewMode, const ZQRSceneContext* sceneContext) const;

    ZQRViewMode getMViewMode() const { return mViewMode; }
    const std::optional<std::string>& getMFocusedBuildingID() const { return mFocusedBuildingID; }
    const std::optional<std::string>& getMFocusedFloorID() const { return mFocusedFloorID; }
    std::size_t getQueuedRequestCount() const { return mExploreRequestFifoQueue.size(); }

    // For components and tests that hand the solver its inputs directly.
    void setMVenueLayout(const std::shared_ptr<ZQRVenueLayout>& venueLayout) { mVenueLayout = venueLayout; }
    void setMPoiDao(const std::shared_ptr<ZQRPoiDao>& poiDao) { mPoiDao = poiDao; }
    void setMPositionUtils(const std::shared_ptr<ZQRPositionUtils>& positionUtils)
    {
        mPositionUtils = positionUtils;
    }
    void setFocus(std::optional<std::string> buildingID, std::optional<std::string> floorID);

private:
    void postInitialExploreRequestIfReady();
    void createAndAddDefaultExploreRequestToQueueIfNecessary();
    void postAndEmptyExploreRequestQueue();
    // Null empties the queue.
    void queueExploreRequest(std::shared_ptr<const ZQRExploreRequestSignal> request);
    void interpretExploreRequestAndBroadcastExplore(const ZQRExploreRequestSignal& request);
    std::shared_ptr<const ZQRSceneContext> getSceneContextFromSceneUpdate(const ZQRSceneUpdate& sceneUpdate) const;
    std::shared_ptr<const ZQRSceneContext> getSceneContextForOutside() const;
    std::shared_ptr<const ZQRSceneContext> getSceneContextForPoiID(const std::string& placeID) const;
    void postExploreNotificationAnimated(const ZQRExploreRequestSignal& request,
                                         std::shared_ptr<const ZQRCameraUpdate> cameraUpdate);

    std::weak_ptr<ZQRVenueLayout> mVenueLayout;
    std::shared_ptr<ZQRAppParams> mAppParams;
    std::weak_ptr<ZQRPositionUtils> mPositionUtils;
    std::weak_ptr<ZQRPoiDao> mPoiDao;
    ZQRViewMode mViewMode = ZQRViewMode::eUnknown;
    std::optional<std::string> mFocusedBuildingID;
    std::optional<std::string> mFocusedFloorID;
    bool mIsDatasetSelected = false;
    bool mIsSurfaceStable = false;
    bool mIsManipulatorReady = false;
    std::deque<std::shared_ptr<const ZQRExploreRequestSignal>> mExploreRequestFifoQueue;
    // Of the last resolved request; not owned (the explore signal carries it on).
    std::weak_ptr<ZQRAnimationCallback> mAnimationCallback;
    // Seconds, of the last resolved request.
    float mAnimationDuration = 0.0f;
};
