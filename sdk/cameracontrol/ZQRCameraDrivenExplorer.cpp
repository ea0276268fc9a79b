/*
 * Changes the shown building or view mode as the user drags the map. Signals first supply the
 * application, parameters, position utilities, place data and camera manager; a stable surface
 * then has the distance limits computed and opens gesture handling. A drag compares the camera's
 * focus distance with those limits, looks for the building under the focus, and may post an
 * explore request. Posting closes gesture handling, and the explore signal that comes back updates
 * the focus and opens it again.
 */
#include "sdk/cameracontrol/ZQRCameraDrivenExplorer.h"

#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "camera/ZQRSceneContext.h"
#include "camera/ZQRSceneUpdate.h"
#include "scene/QxICamera.h"
#include "scene/QxIViewPoint.h"
#include "sdk/camera/ZQRCameraDrivenExplorerParams.h"
#include "sdk/camera/ZQRExploreParams.h"
#include "sdk/camera/ZQRExploreRequestSignal.h"
#include "sdk/camera/ZQRExploreSignal.h"
#include "sdk/cameracontrol/ZQRCameraManager.h"
#include "sdk/cameracontrol/ZQRCameraReadySignal.h"
#include "sdk/cameracontrol/ZQRMapDragGestureSignal.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/loading/ZQRSurfaceStableSignal.h"
#include "sdk/parameters/ZQRAppParams.h"
#include "sdk/places/ZQRBuilding.h"
#include "sdk/places/ZQRFloor.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/places/ZQRPoi.h"
#include "sdk/places/ZQRPoiDao.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRPositionUtilsReadySignal.h"

#include <algorithm>
#include <optional>

ZQRCameraDrivenExplorer::ZQRCameraDrivenExplorer(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{
    load();
}

void ZQRCameraDrivenExplorer::registerClass(ZQRComponentRegistry& registry)
{
    // The signal type comes from each handler's parameter, so a new handler also needs its line
    // here.
    registry.add<ZQRCameraDrivenExplorer>()
        .handles(&ZQRCameraDrivenExplorer::handleMapLoaded)
        .handles(&ZQRCameraDrivenExplorer::handleParametersLoaded)
        .handles(&ZQRCameraDrivenExplorer::handlePositionUtilsReady)
        .handles(&ZQRCameraDrivenExplorer::handlePlaceDataLoaded)
        .handles(&ZQRCameraDrivenExplorer::handleCameraReady)
        .handles(&ZQRCameraDrivenExplorer::handleSurfaceStable)
        .handles(&ZQRCameraDrivenExplorer::handleExplore)
        .handles(&ZQRCameraDrivenExplorer::handleMapDragGesture);
}

// Resets the derived state only; the objects received from signals are left as they are.
void ZQRCameraDrivenExplorer::load()
{
    mViewMode = ZQRViewMode::eUnknown;
    mFocusedBuilding.reset();
    mFocusedFloor.reset();
    mDistanceThreshold = 0.0;
    mMaxViewpointDistance = 0.0;
    mHandleMapInteractions = false;
}

void ZQRCameraDrivenExplorer::handleMapLoaded(const ZQRMapLoadedSignal& signal)
{
    mQxApplication = signal.getMQxApplication();
}

void ZQRCameraDrivenExplorer::handleParametersLoaded(const ZQRParametersLoadedSignal& signal)
{
    mVenueLayout = signal.getMVenueLayout();
    mAppParams = signal.getMAppParams();
}

void ZQRCameraDrivenExplorer::handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal)
{
    mPositionUtils = signal.getMPositionUtils();
}

void ZQRCameraDrivenExplorer::handlePlaceDataLoaded(const ZQRPlaceDataLoadedSignal& signal)
{
    mPoiDao = signal.getMPoiDao();
}

void ZQRCameraDrivenExplorer::handleCameraReady(const ZQRCameraReadySignal& signal)
{
    mCameraManager = signal.getMCameraManager();
}

// Asked anew by the handlers instead of being stored: it is false until the parameters have
// arrived and again once the venue layout is gone.
bool ZQRCameraDrivenExplorer::isEnabled() const
{
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    const ZQRCameraDrivenExplorerParams* params =
        mAppParams ? mAppParams->getMCameraDrivenExplorerParams().get() : nullptr;
    return params && params->getMEnabled() && venueLayout && venueLayout->isGlobalModeAvailable();
}

QxEngine::QxICamera* ZQRCameraDrivenExplorer::getCamera() const
{
    // The engine's layout manager serves as the camera. Null before the map is loaded, so callers
    // check.
    QxEngine::QxIEngine* engine = mQxApplication ? mQxApplication->getEngine() : nullptr;
    return engine ? engine->getLayoutManager() : nullptr;
}

void ZQRCameraDrivenExplorer::handleSurfaceStable(const ZQRSurfaceStableSignal&)
{
    if (!isEnabled())
        return;
    // The limits must be set before gestures are let in: load leaves them at 0, and with a
    // threshold of 0 no drag would count as near.
    computeDistances();
    mHandleMapInteractions = true;
}

// Frames each building at the explore pitch and takes the largest focus distance, doubled, as the
// far limit. Buildings without a place or a possible framing are passed over.
void ZQRCameraDrivenExplorer::computeDistances()
{
    // Starts from 0 so that another stable surface recomputes the maximum instead of only raising
    // the old one.
    mMaxViewpointDistance = 0.0;
    QxEngine::QxICamera* camera = getCamera();
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    const std::shared_ptr<ZQRPoiDao> poiDao = mPoiDao.lock();
    const ZQRExploreParams* exploreParams = mAppParams ? mAppParams->getMExploreParams().get() : nullptr;
    const double pitch = exploreParams ? exploreParams->getMPitch() : ZQRExploreParams::mscDefaultPitch;
    if (camera && venueLayout && poiDao) {
        for (const std::shared_ptr<ZQRBuilding>& building : venueLayout->getMBuildings()) {
            const std::shared_ptr<ZQRPoi> poi = poiDao->get(building->getMId());
            QxEngine::QxIViewPoint framing;
            // A framing the camera cannot make (a level explore pitch) leaves the current viewpoint, whose
            // distance says nothing about the building.
            if (!poi || !camera->computeViewpoint(poi->getBoundingPositions(), 0, 0, 0, 0, pitch, 0.0, framing))
                continue;
            mMaxViewpointDistance = std::max(mMaxViewpointDistance, ZQRPositionUtils::focusDistance(framing));
        }
    }
    // If the farthest framing is at 150 metres, the limit is 300. It stays 0 when no building
    // could be framed.
    mMaxViewpointDistance *= 2.0;
    const int32_t threshold = mAppParams && mAppParams->getMCameraDrivenExplorerParams()
                                  ? mAppParams->getMCameraDrivenExplorerParams()->getMDistanceThreshold()
                                  : 0;
    // A configured 0 means "not set": with a limit of 300, a setting of 0 gives 300 and a setting
    // of 120 gives 120.
    mDistanceThreshold = threshold != 0 ? static_cast<double>(threshold) : mMaxViewpointDistance;
}

void ZQRCameraDrivenExplorer::handleExplore(const ZQRExploreSignal& signal)
{
    if (!isEnabled())
        return;
    mViewMode = signal.getMViewMode();
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    const std::shared_ptr<const ZQRSceneContext>& scene = signal.getMScene();
    const std::optional<std::string> buildingID = scene ? scene->getBuildingID() : std::nullopt;
    // Without a layout or a building identifier the focus is cleared, and drags then do nothing
    // until an explore signal names a building.
    mFocusedBuilding = venueLayout && buildingID ? venueLayout->getBuildingWithId(*buildingID) : nullptr;
    // Over the global view the scene may name no building: the floor last explored stays the one to come
    // back to, and the one whose level decides about basements.
    if (mFocusedBuilding) {
        // The scene cannot be null here: a focused building was found only through its identifier.
        const std::optional<std::string>& floorID = scene->getFloorID();
        mFocusedFloor = floorID ? mFocusedBuilding->getFloorWithId(*floorID) : nullptr;
    }
    // Reopens the handling that sendGlobalRequest or sendFloorRequest closed.
    mHandleMapInteractions = true;
}

void ZQRCameraDrivenExplorer::handleMapDragGesture(const ZQRMapDragGestureSignal&)
{
    // The flag is down between a request and its outcome, so further drag signals do not post the
    // request again.
    if (!isEnabled() || !mFocusedBuilding || !mFocusedFloor || !mHandleMapInteractions)
        return;
    QxEngine::QxICamera* camera = getCamera();
    if (!camera)
        return;
    const QxEngine::QxIViewPoint viewPoint = camera->getViewpoint();
    // Distances come from the position utilities' rule, whose sine of the pitch has a floor: a level camera
    // is far, not at an infinite or undefined distance.
    const double distance = ZQRPositionUtils::focusDistance(viewPoint);
    // An empty text stands for no building under the focus.
    const std::string underFocus = getBuildingUnderFocus(viewPoint);
    const bool mayLeave = mFocusedBuilding->getMExploreFrom();
    // Level 0 does not count as a basement; -1 does.
    const bool inBasement = mFocusedFloor->getMLevelIndex() < 0;

    // Strictly nearer than the threshold: with 300, a distance of 299 is handled here and 300 goes
    // on to the far rules below.
    if (distance < mDistanceThreshold) {
        if (!underFocus.empty()) {
            // A basement's floor view shows no neighbour to drag onto: from there another building is
            // entered only by way of the global view.
            if (!mayLeave || (inBasement && mViewMode != ZQRViewMode::eGlobal))
                return;
            const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
            const std::shared_ptr<ZQRBuilding> target =
                venueLayout ? venueLayout->getBuildingWithId(underFocus) : nullptr;
            // The target must allow entry, just as the focused building must allow leaving. If it
            // is the focused building already in floor view, sendFloorRequest drops the request.
            if (target && target->getMExploreTo())
                sendFloorRequest(underFocus);
        } else if (!inBasement && mayLeave) {
            // Near, but off the buildings: go to the global view. A basement stays, since its
            // floor view can have the focus outside the outline.
            sendGlobalRequest();
        }
        return;
    }
    // From here on the camera is far, and only the global view can be asked for; being in a
    // basement no longer holds it back.
    if (!mayLeave)
        return;
    // Over the focused building the camera must also pass the far limit: with a threshold of 120
    // and a limit of 300, a distance of 200 changes nothing and 301 goes global. Over a different
    // building nothing is sent.
    if (underFocus.empty())
        sendGlobalRequest();
    else if (underFocus == mFocusedBuilding->getMId() && distance > mMaxViewpointDistance)
        sendGlobalRequest();
}

// Returns the identifier of the first building, in layout order, that contains the focus, so that
// order decides where outlines overlap. Empty when the layout, the utilities or a focus is
// missing.
std::string ZQRCameraDrivenExplorer::getBuildingUnderFocus(const QxEngine::QxIViewPoint& viewPoint) const
{
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    const std::shared_ptr<ZQRPositionUtils> positionUtils = mPositionUtils.lock();
    if (!venueLayout || !positionUtils)
        return {};
    std::optional<QxEngine::QxPosition> focus;
    // The viewpoint is used only when there is no camera manager, and then only once the utilities
    // have their toolbox.
    if (const std::shared_ptr<ZQRCameraManager> cameraManager = mCameraManager.lock())
        focus = cameraManager->getLatestFocusedPosition();
    else if (positionUtils->getMQxPositionToolbox())
        focus = positionUtils->focusPositionFromViewPoint(viewPoint);
    if (!focus)
        return {};
    for (const std::shared_ptr<ZQRBuilding>& building : venueLayout->getMBuildings())
        if (isPositionWithinPlace(*focus, building->getMId()))
            return building->getMId();
    return {};
}

// Answers false when the utilities, their toolbox or the place is missing, so such a building is
// treated as not under the focus.
bool ZQRCameraDrivenExplorer::isPositionWithinPlace(const QxEngine::QxPosition& position,
                                                    const std::string& placeID) const
{
    const std::shared_ptr<ZQRPositionUtils> positionUtils = mPositionUtils.lock();
    const std::shared_ptr<ZQRPoiDao> poiDao = mPoiDao.lock();
    const std::shared_ptr<ZQRPoi> poi = poiDao ? poiDao->get(placeID) : nullptr;
    return positionUtils && positionUtils->getMQxPositionToolbox() && poi &&
           positionUtils->isInside2D(position, poi->getBoundingRings());
}

void ZQRCameraDrivenExplorer::sendGlobalRequest()
{
    // Nothing to change, so nothing is posted and gesture handling stays open.
    if (mViewMode == ZQRViewMode::eGlobal)
        return;
    // Rising out of a basement would fly through the floors above: the global view comes at once.
    const bool animated = !mFocusedFloor || mFocusedFloor->getMLevelIndex() >= 0;
    // Closed before posting because the request is asynchronous: more drags may arrive before its
    // outcome. mViewMode is left alone, as it follows the outcome in handleExplore.
    mHandleMapInteractions = false;
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRExploreRequestSignal>(ZQRSceneUpdate::sceneUpdateForViewMode(ZQRViewMode::eGlobal),
                                                      animated),
            mapView);
}

void ZQRCameraDrivenExplorer::sendFloorRequest(const std::string& buildingID)
{
    // Both the mode and the building must match to skip the request. From the global view, a
    // request for the focused building goes through and brings its floor view back.
    if (mViewMode == ZQRViewMode::eFloor && mFocusedBuilding && mFocusedBuilding->getMId() == buildingID)
        return;
    // Closed until handleExplore receives the outcome, as for a global request.
    mHandleMapInteractions = false;
    // The update names the building but no floor, so the choice of floor is left to whoever solves
    // the request.
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRExploreRequestSignal>(
                ZQRSceneUpdate::sceneUpdateForViewMode(ZQRViewMode::eFloor, buildingID), true),
            mapView);
}
