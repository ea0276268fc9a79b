/*
 * Turns each explore request into one view mode plus one focused building and floor, and posts the
 * outcome for the rest of the map. A request is either held or interpreted at once; interpretation
 * cleans the camera targets, finds the scene of the first one left, and derives from it the new
 * focus and mode. The stored focus feeds back into this: it stands in for requests without a
 * usable scene and picks the floor when a building is named. Layout, place and position lookups
 * lock weak pointers at each use, so a lookup whose source is gone yields null or drops the
 * target.
 */
#include "sdk/cameracontrol/ZQRExploreSolver.h"

#include "camera/ZQRCameraHeading.h"
#include "camera/ZQRCameraUpdate.h"
#include "camera/ZQRCameraUpdateBuilder.h"
#include "camera/ZQRSceneContext.h"
#include "framework/ZQRPosition.h"
#include "sdk/camera/ZQRExploreRequestSignal.h"
#include "sdk/camera/ZQRExploreSignal.h"
#include "sdk/camera/ZQRSceneUpdateVenue.h"
#include "sdk/cameracontrol/ZQRManipulatorReadySignal.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/loading/ZQRDatasetSelectedSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/loading/ZQRSurfaceStableSignal.h"
#include "sdk/places/ZQRBuilding.h"
#include "sdk/places/ZQRFloor.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/places/ZQRPoi.h"
#include "sdk/places/ZQRPoiDao.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRPositionUtilsReadySignal.h"

ZQRExploreSolver::ZQRExploreSolver(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{
    load();
}

// Requests re-posted from the queue come back to the solver through this registration of
// handleExploreRequest, so held requests depend on it as much as new ones do.
void ZQRExploreSolver::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRExploreSolver>()
        .handles(&ZQRExploreSolver::handleParametersLoaded)
        .handles(&ZQRExploreSolver::handlePositionUtilsReady)
        .handles(&ZQRExploreSolver::handlePlaceDataLoaded)
        .handles(&ZQRExploreSolver::handleDatasetSelected)
        .handles(&ZQRExploreSolver::handleSurfaceStable)
        .handles(&ZQRExploreSolver::handleManipulatorReady)
        .handles(&ZQRExploreSolver::handleExploreRequest);
}

// Resets readiness, focus, mode and held requests, but leaves the venue layout, parameters,
// position utilities and POI access as they were. After a call, all three readiness signals have
// to come again before a request is interpreted.
void ZQRExploreSolver::load()
{
    mViewMode = ZQRViewMode::eUnknown;
    mFocusedBuildingID.reset();
    mFocusedFloorID.reset();
    mIsDatasetSelected = false;
    mIsSurfaceStable = false;
    mIsManipulatorReady = false;
    mExploreRequestFifoQueue.clear();
    mAnimationCallback.reset();
    mAnimationDuration = 0.0f;
}

// Building and floor are replaced as a pair, so a floor of the former building cannot stay behind
// when the new focus names no floor.
void ZQRExploreSolver::setFocus(std::optional<std::string> buildingID, std::optional<std::string> floorID)
{
    mFocusedBuildingID = std::move(buildingID);
    mFocusedFloorID = std::move(floorID);
}

void ZQRExploreSolver::handleParametersLoaded(const ZQRParametersLoadedSignal& signal)
{
    // The local shared pointer keeps the layout alive while its default scene is read; the member
    // holds it only weakly.
    const std::shared_ptr<ZQRVenueLayout> venueLayout = signal.getMVenueLayout();
    mVenueLayout = venueLayout;
    mAppParams = signal.getMAppParams();
    const std::shared_ptr<const ZQRSceneContext> scene =
        venueLayout ? venueLayout->getDefaultSceneContext() : nullptr;
    // Without a layout or a default scene the focus is cleared rather than kept, since the old IDs
    // would belong to the previous layout.
    if (scene)
        setFocus(scene->getBuildingID(), scene->getFloorID());
    else
        setFocus(std::nullopt, std::nullopt);
}

void ZQRExploreSolver::handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal)
{
    mPositionUtils = signal.getMPositionUtils();
}

// Readiness does not wait for this signal. Until it has come, sanitizeTargets drops every target
// given as a place ID.
void ZQRExploreSolver::handlePlaceDataLoaded(const ZQRPlaceDataLoadedSignal& signal)
{
    mPoiDao = signal.getMPoiDao();
}

// The three readiness handlers share one pattern: set the own flag, then try to start. The signals
// may therefore come in any order, and the one that completes the set releases the queue.
void ZQRExploreSolver::handleDatasetSelected(const ZQRDatasetSelectedSignal&)
{
    mIsDatasetSelected = true;
    postInitialExploreRequestIfReady();
}

void ZQRExploreSolver::handleSurfaceStable(const ZQRSurfaceStableSignal&)
{
    mIsSurfaceStable = true;
    postInitialExploreRequestIfReady();
}

void ZQRExploreSolver::handleManipulatorReady(const ZQRManipulatorReadySignal&)
{
    mIsManipulatorReady = true;
    postInitialExploreRequestIfReady();
}

void ZQRExploreSolver::handleExploreRequest(const ZQRExploreRequestSignal& signal)
{
    // The request is queued as a shared pointer to itself, so the signal must already be owned by
    // a shared_ptr when it is delivered; shared_from_this throws for one built on the stack. The
    // static cast only restores the type that the parameter already guarantees.
    if (isReadyToHandleExploreRequests())
        interpretExploreRequestAndBroadcastExplore(signal);
    else
        queueExploreRequest(std::static_pointer_cast<const ZQRExploreRequestSignal>(signal.shared_from_this()));
}

bool ZQRExploreSolver::isReadyToHandleExploreRequests() const
{
    return mIsDatasetSelected && mIsSurfaceStable && mIsManipulatorReady;
}

void ZQRExploreSolver::postInitialExploreRequestIfReady()
{
    if (!isReadyToHandleExploreRequests())
        return;
    // This has to run before the queue is emptied: it looks at whether anything is held, and a
    // held request takes the place of the default view.
    createAndAddDefaultExploreRequestToQueueIfNecessary();
    postAndEmptyExploreRequestQueue();
}

void ZQRExploreSolver::createAndAddDefaultExploreRequestToQueueIfNecessary()
{
    if (!mExploreRequestFifoQueue.empty())
        return;
    // The default request goes through the queue too, so it is posted, cleaned and resolved
    // exactly like a request from outside.
    queueExploreRequest(std::make_shared<ZQRExploreRequestSignal>(getInitialCameraUpdate(), false));
}

void ZQRExploreSolver::postAndEmptyExploreRequestQueue()
{
    ZQRMapView* mapView = getMapView();
    // Taken out first: a delivery may not come back into the queue being walked.
    std::deque<std::shared_ptr<const ZQRExploreRequestSignal>> queue;
    queue.swap(mExploreRequestFifoQueue);
    // The queue has already been swapped out at this point, so without a map view to act as sender
    // the held requests are discarded with the local copy.
    if (!mapView)
        return;
    for (std::shared_ptr<const ZQRExploreRequestSignal>& request : queue)
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::move(request), mapView);
}

void ZQRExploreSolver::queueExploreRequest(std::shared_ptr<const ZQRExploreRequestSignal> request)
{
    if (!request)
        mExploreRequestFifoQueue.clear();
    else
        mExploreRequestFifoQueue.push_back(std::move(request));
}

std::shared_ptr<const ZQRCameraUpdate> ZQRExploreSolver::getInitialCameraUpdate() const
{
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    return ZQRCameraUpdate::cameraUpdateWithBuilderBlock([&](ZQRCameraUpdateBuilder& builder) {
        if (venueLayout && venueLayout->isGlobalModeAvailable()) {
            builder.setTargets({venueLayout->getMGlobalLayerName()});
            builder.setHeading(ZQRCameraHeading::cameraHeadingForPlaceID(venueLayout->getMGlobalLayerName()));
            builder.setViewMode(ZQRViewMode::eGlobal);
        } else if (venueLayout && venueLayout->isFloorModeAvailable()) {
            const std::string building = mFocusedBuildingID.value_or(std::string());
            builder.setTargets({building});
            builder.setHeading(ZQRCameraHeading::cameraHeadingForPlaceID(building));
            builder.setViewMode(ZQRViewMode::eFloor);
        } else {
            // No target is named here, so getSceneContext later falls back on the focus. The
            // unknown mode does not drop the request by itself: it leaves the choice to
            // getViewMode, which answers eFloor when the venue has no global mode.
            builder.setHeading(ZQRCameraHeading::cameraHeadingCurrent());
            builder.setViewMode(ZQRViewMode::eUnknown);
        }
    });
}

void ZQRExploreSolver::interpretExploreRequestAndBroadcastExplore(const ZQRExploreRequestSignal& request)
{
    std::shared_ptr<const ZQRCameraUpdate> cameraUpdate;
    std::shared_ptr<const ZQRSceneContext> focusScene;
    ZQRViewMode mode = ZQRViewMode::eUnknown;
    // A camera update takes precedence: when a request carries both kinds, its scene update is not
    // looked at. A request with neither a camera update nor a venue scene update ends without
    // effect.
    if (request.getMCameraUpdate()) {
        cameraUpdate = sanitizeCameraUpdate(*request.getMCameraUpdate());
        const std::shared_ptr<const ZQRSceneContext> targetScene = getSceneContext(*cameraUpdate);
        focusScene = getFocusedSceneContext(targetScene.get());
        // The mode is judged by the target scene, because the focus scene no longer shows that a
        // target lies outside. Example: focus A/A1, target a valid position without a scene, mode
        // eUnknown, global mode available. The target scene is outside, so the mode is eGlobal,
        // while the focus scene stays A/A1.
        mode = getViewMode(cameraUpdate->getViewMode(), targetScene.get());
    } else if (const auto* sceneUpdate =
                   dynamic_cast<const ZQRSceneUpdateVenue*>(request.getMSceneUpdate().get())) {
        const std::shared_ptr<const ZQRSceneContext> targetScene = getSceneContextFromSceneUpdate(*sceneUpdate);
        focusScene = getFocusedSceneContext(targetScene.get());
        mode = getViewMode(sceneUpdate->getViewMode(), focusScene.get());
    } else {
        return;
    }
    if (mode == ZQRViewMode::eUnknown)
        return;

    // Focus and mode must be stored before the post, since postExploreNotificationAnimated builds
    // the signal from these members and not from arguments. Nothing is written before the mode
    // check above, so a dropped request leaves the state untouched.
    setFocus(focusScene->getBuildingID(), focusScene->getFloorID());
    mViewMode = mode;
    mAnimationCallback = request.getMAnimationCallback();
    mAnimationDuration = request.getMAnimationDuration();
    postExploreNotificationAnimated(request, std::move(cameraUpdate));
}

void ZQRExploreSolver::postExploreNotificationAnimated(const ZQRExploreRequestSignal& request,
                                                       std::shared_ptr<const ZQRCameraUpdate> cameraUpdate)
{
    ZQRMapView* mapView = getMapView();
    if (!mapView)
        return;
    // Read before the pointer is moved into the signal; afterwards it would be null and the camera
    // would never be told to move. A scene update arrives here with a null camera update, so it
    // changes mode and focus without asking for a camera move.
    const bool moveCamera = cameraUpdate != nullptr;
    auto explore = std::make_shared<ZQRExploreSignal>(
        mViewMode, std::make_shared<const ZQRSceneContext>(mFocusedBuildingID, mFocusedFloorID),
        std::move(cameraUpdate), request.getMAnimated(), moveCamera, request.getMAnimationCallback(),
        request.getMAnimationDuration());
    // Set before posting, because the post hands the pointer over and the signal is const for its
    // receivers.
    explore->setMCameraMoveReason(request.getMCameraMoveReason());
    ZQRNotificationCenter::postAsyncNotificationWithSignal(std::move(explore), mapView);
}

// The copy is made field by field. A property added to ZQRCameraUpdate needs a line here as well,
// or it is lost on the way to the camera manager.
std::shared_ptr<const ZQRCameraUpdate>
ZQRExploreSolver::sanitizeCameraUpdate(const ZQRCameraUpdate& cameraUpdate) const
{
    const std::vector<ZQRCameraTarget> targets = sanitizeTargets(cameraUpdate.getTargets());
    return ZQRCameraUpdate::cameraUpdateWithBuilderBlock([&](ZQRCameraUpdateBuilder& builder) {
        builder.setTargets(targets);
        builder.setViewMode(cameraUpdate.getViewMode());
        builder.setHeading(cameraUpdate.getHeading());
        builder.setPaddingTop(cameraUpdate.getPaddingTop());
        builder.setPaddingBottom(cameraUpdate.getPaddingBottom());
        builder.setPaddingLeft(cameraUpdate.getPaddingLeft());
        builder.setPaddingRight(cameraUpdate.getPaddingRight());
        builder.setPitch(cameraUpdate.getPitch());
        builder.setDistanceRange(cameraUpdate.getDistanceRange());
    });
}

// Unusable targets are left out silently and the order of the others is kept, which matters
// because the first survivor decides the scene. Example: a place ID unknown to the POI access
// followed by a valid position gives a list with the position alone, so the scene is the
// position's. If nothing survives, the request still goes on, with an empty list and the current
// focus.
std::vector<ZQRCameraTarget> ZQRExploreSolver::sanitizeTargets(const std::vector<ZQRCameraTarget>& targets) const
{
    const std::shared_ptr<ZQRPoiDao> poiDao = mPoiDao.lock();
    const std::shared_ptr<ZQRPositionUtils> positionUtils = mPositionUtils.lock();
    std::vector<ZQRCameraTarget> kept;
    for (const ZQRCameraTarget& target : targets) {
        bool keep = false;
        if (std::holds_alternative<ZQRCameraFocalPoint>(target))
            keep = true;
        else if (const std::string* placeID = std::get_if<std::string>(&target))
            keep = poiDao && poiDao->get(*placeID) != nullptr;
        else if (const ZQRPosition* position = std::get_if<ZQRPosition>(&target))
            keep = positionUtils && positionUtils->isPositionValid(*position);
        if (keep)
            kept.push_back(target);
    }
    return kept;
}

std::shared_ptr<const ZQRSceneContext> ZQRExploreSolver::getSceneContext(const ZQRCameraUpdate& cameraUpdate) const
{
    const std::vector<ZQRCameraTarget>& targets = cameraUpdate.getTargets();
    // Only the first target counts; later ones affect the framing but not the focus or the mode.
    if (targets.empty() || std::holds_alternative<ZQRCameraFocalPoint>(targets.front()))
        return getSceneContextBuildingID(mFocusedBuildingID, mFocusedFloorID);
    if (const std::string* identifier = std::get_if<std::string>(&targets.front()))
        return getSceneContextForID(*identifier);
    // A position that carries no scene is taken to be outside, not unknown, which lets getViewMode
    // choose the global mode for it.
    if (const ZQRPosition* position = std::get_if<ZQRPosition>(&targets.front()))
        return position->getScene() ? position->getScene() : getSceneContextForOutside();
    return nullptr;
}

std::shared_ptr<const ZQRSceneContext>
ZQRExploreSolver::getSceneContextFromSceneUpdate(const ZQRSceneUpdate& sceneUpdate) const
{
    const auto* venue = dynamic_cast<const ZQRSceneUpdateVenue*>(&sceneUpdate);
    return venue ? getSceneContextBuildingID(venue->getBuildingID(), venue->getFloorID()) : nullptr;
}

std::shared_ptr<const ZQRSceneContext>
ZQRExploreSolver::getSceneContextBuildingID(const std::optional<std::string>& buildingID,
                                            const std::optional<std::string>& floorID) const
{
    // An unknown floor gives null even if the building is known; there is no second try with the
    // building. The building of the result is the one the layout finds for the floor, so a
    // building ID passed along with a floor is not compared with it.
    if (floorID)
        return getSceneContextForFloorID(*floorID);
    if (buildingID)
        return getSceneContextForBuildingID(*buildingID);
    return getSceneContextForOutside();
}

std::shared_ptr<const ZQRSceneContext> ZQRExploreSolver::getSceneContextForOutside() const
{
    return ZQRSceneContext::initOutside();
}

std::shared_ptr<const ZQRSceneContext> ZQRExploreSolver::getSceneContextForID(const std::string& identifier) const
{
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    if (!venueLayout)
        return nullptr;
    // The global layer's name is recognised only while the venue has a global mode; otherwise it
    // falls through and is looked up like any other ID.
    if (venueLayout->isGlobalModeAvailable() && identifier == venueLayout->getMGlobalLayerName())
        return getSceneContextForOutside();
    if (venueLayout->getBuildingWithId(identifier))
        return getSceneContextForBuildingID(identifier);
    if (venueLayout->getBuildingForFloorId(identifier))
        return getSceneContextForFloorID(identifier);
    return getSceneContextForPoiID(identifier);
}

std::shared_ptr<const ZQRSceneContext> ZQRExploreSolver::getSceneContextForPoiID(const std::string& placeID) const
{
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    const std::shared_ptr<ZQRPoiDao> poiDao = mPoiDao.lock();
    const std::shared_ptr<ZQRPoi> poi = poiDao ? poiDao->get(placeID) : nullptr;
    if (!venueLayout || !poi)
        return nullptr;
    // A place has no scene of its own here: the layer it is drawn on is mapped to a building and
    // floor by the layout.
    return venueLayout->getSceneForLayerName(poi->getLayerName());
}

std::shared_ptr<const ZQRSceneContext>
ZQRExploreSolver::getSceneContextForFloorID(const std::string& floorID) const
{
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    const std::shared_ptr<ZQRBuilding> building =
        venueLayout ? venueLayout->getBuildingForFloorId(floorID) : nullptr;
    if (!building)
        return nullptr;
    return ZQRSceneContext::initWithBuildingID(building->getMId(), floorID);
}

std::shared_ptr<const ZQRSceneContext>
ZQRExploreSolver::getSceneContextForBuildingID(const std::string& buildingID) const
{
    // Naming the building already in focus keeps the floor being viewed instead of jumping to the
    // default one. The check comes before the layout is locked, so it needs no layout.
    if (mFocusedBuildingID && *mFocusedBuildingID == buildingID)
        return ZQRSceneContext::initWithBuildingID(mFocusedBuildingID, mFocusedFloorID);

    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    const std::shared_ptr<ZQRBuilding> building =
        venueLayout ? venueLayout->getBuildingWithId(buildingID) : nullptr;
    if (!building)
        return nullptr;

    // A building shown together with the focused floor (a bridge, a shared atrium) opens on the floor
    // connected to it rather than on its own default floor.
    const std::shared_ptr<ZQRBuilding> focusedBuilding =
        mFocusedBuildingID ? venueLayout->getBuildingWithId(*mFocusedBuildingID) : nullptr;
    // Stays null when no floor is focused or the focused building does not have it; the connected
    // floors are then skipped and the default scene is used.
    const std::shared_ptr<ZQRFloor> focusedFloor =
        focusedBuilding && mFocusedFloorID ? focusedBuilding->getFloorWithId(*mFocusedFloorID) : nullptr;
    std::shared_ptr<const ZQRSceneContext> connected;
    if (focusedFloor) {
        // The loop runs to the end on purpose of the last match winning. Example: the focused
        // floor lists B1, C1, B2 and building B is asked for; B1 is stored, C1 belongs to another
        // building, B2 replaces B1.
        for (const std::string& floorID : focusedFloor->getMConnectedFloors()) {
            const std::shared_ptr<ZQRBuilding> holder = venueLayout->getBuildingForFloorId(floorID);
            if (holder && holder->getMId() == buildingID)
                connected = ZQRSceneContext::initWithBuildingID(buildingID, floorID);
        }
    }
    return connected ? connected : building->getDefaultScene();
}

std::shared_ptr<const ZQRSceneContext>
ZQRExploreSolver::getFocusedSceneContext(const ZQRSceneContext* targetScene) const
{
    // An outside or unknown target leaves the focus alone, so it survives a move to the global
    // view: with A/A1 in focus, going outside and then asking for building A leads back to A1.
    if (targetScene && !targetScene->isOutside())
        return ZQRSceneContext::initWithBuildingID(targetScene->getBuildingID(), targetScene->getFloorID());
    return ZQRSceneContext::initWithBuildingID(mFocusedBuildingID, mFocusedFloorID);
}

// Settles the requested mode against what the venue offers. Example: eGlobal without a global mode
// becomes eFloor for a target inside a building, but eUnknown for one outside, where there is no
// floor to show. With the layout gone both availability flags are false, so an eFloor request is
// dropped.
ZQRViewMode ZQRExploreSolver::getViewMode(ZQRViewMode viewMode, const ZQRSceneContext* sceneContext) const
{
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    const bool global = venueLayout && venueLayout->isGlobalModeAvailable();
    const bool floor = venueLayout && venueLayout->isFloorModeAvailable();
    const bool outside = sceneContext && sceneContext->isOutside();
    switch (viewMode) {
    case ZQRViewMode::eGlobal:
        if (global)
            return ZQRViewMode::eGlobal;
        return outside ? ZQRViewMode::eUnknown : ZQRViewMode::eFloor;
    case ZQRViewMode::eFloor:
        if (floor)
            return ZQRViewMode::eFloor;
        // The scene plays no part here: a venue without floor mode answers a floor request with
        // its global view if it has one.
        return global ? ZQRViewMode::eGlobal : ZQRViewMode::eUnknown;
    case ZQRViewMode::eUnknown:
        return outside && global ? ZQRViewMode::eGlobal : ZQRViewMode::eFloor;
    }
    // Reached only for a value that none of the cases names; such a request is dropped.
    return ZQRViewMode::eUnknown;
}
