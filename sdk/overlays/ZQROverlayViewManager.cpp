/*
 * Pins platform views to positions or places on the map. Signals deliver what this needs: the
 * engine view and application, the venue layout, the places and the position utilities; until the
 * ones an add depends on have arrived, it returns false. Each add or move first works out an
 * anchor, an engine position with its layer and anchor mode, and only then touches mViews. A
 * post-draw callback is registered with the engine when a view is added and removed with the last
 * one, and centreForAnchor() turns a point of the engine view into a view's centre.
 */
#include "sdk/overlays/ZQROverlayViewManager.h"

#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "camera/ZQRSceneContext.h"
#include "framework/ZQRPosition.h"
#include "sdk/camera/ZQRExploreSignal.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/loading/ZQREAGLView.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/overlays/ZQRViewRepositionPostDrawCallback.h"
#include "sdk/places/ZQRBuilding.h"
#include "sdk/places/ZQRFloor.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/places/ZQRPoi.h"
#include "sdk/places/ZQRPoiDao.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRPositionUtilsReadySignal.h"

ZQROverlayViewManager::ZQROverlayViewManager(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{}

ZQROverlayViewManager::~ZQROverlayViewManager() = default;

void ZQROverlayViewManager::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQROverlayViewManager>()
        .handles(&ZQROverlayViewManager::handleMapLoaded)
        .handles(&ZQROverlayViewManager::handleParametersLoaded)
        .handles(&ZQROverlayViewManager::handlePlaceDataLoaded)
        .handles(&ZQROverlayViewManager::handlePositionUtilsReady)
        .handles(&ZQROverlayViewManager::handleExplore);
}

void ZQROverlayViewManager::handleMapLoaded(const ZQRMapLoadedSignal& signal)
{
    // Views already pinned belong to the engine view they were added to; a new one hosts only later adds.
    mQxEAGLView = signal.getMQxEAGLView();
    mQxApplication = signal.getMQxApplication();
    // The callback gets a weak reference, so it does not keep this manager alive; weak_from_this()
    // gives a usable one only while a shared_ptr owns the manager.
    mPostDrawCallback = QxEngine::QxRefPtr<ZQRViewRepositionPostDrawCallback>(
        new ZQRViewRepositionPostDrawCallback(weak_from_this()));
    // The new callback is not registered with any engine yet; clearing the flag makes the next add
    // register it.
    mPostDrawCallbackAdded = false;
}

void ZQROverlayViewManager::handleParametersLoaded(const ZQRParametersLoadedSignal& signal)
{
    mVenueLayout = signal.getMVenueLayout();
}

void ZQROverlayViewManager::handlePlaceDataLoaded(const ZQRPlaceDataLoadedSignal& signal)
{
    mPoiDao = signal.getMPoiDao();
}

void ZQROverlayViewManager::handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal)
{
    mPositionUtils = signal.getMPositionUtils();
}

void ZQROverlayViewManager::handleExplore(const ZQRExploreSignal& signal)
{
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    if (!venueLayout)
        return;
    if (signal.getMViewMode() == ZQRViewMode::eGlobal) {
        mFocusedLayer = venueLayout->getMGlobalLayerName();
        mFocusedUnderground = false;
        return;
    }
    const std::shared_ptr<const ZQRSceneContext>& scene = signal.getMScene();
    // Outside the global mode the focus changes only for a scene that names both a building and a
    // floor known to the venue layout; otherwise the earlier focus stays.
    if (!scene || !scene->getBuildingID() || !scene->getFloorID())
        return;
    const std::shared_ptr<ZQRBuilding> building = venueLayout->getBuildingWithId(*scene->getBuildingID());
    const std::shared_ptr<ZQRFloor> floor = building ? building->getFloorWithId(*scene->getFloorID()) : nullptr;
    if (!floor)
        return;
    // Level 0 counts as above ground, -1 as underground. A floor without a layer gives an empty
    // layer name.
    mFocusedUnderground = floor->getMLevelIndex() < 0;
    mFocusedLayer = floor->getMLayer().value_or(std::string());
}

bool ZQROverlayViewManager::addOverlayViewID(const std::string& overlayID, std::shared_ptr<platform::View> view,
                                             const ZQRPosition& position)
{
    return addOverlayViewID(overlayID, std::move(view), position, kAnchorModeDefault);
}

bool ZQROverlayViewManager::addOverlayViewID(const std::string& overlayID, std::shared_ptr<platform::View> view,
                                             const ZQRPosition& position, int64_t anchorMode)
{
    if (!view)
        return false;
    // The anchor comes first: if the position cannot be placed, the call fails before any view
    // already under this id is touched.
    const std::shared_ptr<Anchor> anchor = createViewAnchorWithPosition(position, anchorMode);
    return anchor && addOverlayView(overlayID, view, anchor);
}

bool ZQROverlayViewManager::addOverlayViewID(const std::string& overlayID, std::shared_ptr<platform::View> view,
                                             const std::string& placeID)
{
    return addOverlayViewID(overlayID, std::move(view), placeID, kAnchorModeDefault);
}

bool ZQROverlayViewManager::addOverlayViewID(const std::string& overlayID, std::shared_ptr<platform::View> view,
                                             const std::string& placeID, int64_t anchorMode)
{
    if (!view || placeID.empty())
        return false;
    const std::shared_ptr<Anchor> anchor = createViewAnchorWithPlaceID(placeID, anchorMode);
    return anchor && addOverlayView(overlayID, view, anchor);
}

bool ZQROverlayViewManager::setOverlayViewID(const std::string& overlayID, const ZQRPosition& position)
{
    const auto found = mViews.find(overlayID);
    if (found == mViews.end())
        return false;
    const std::shared_ptr<Anchor> anchor = createViewAnchorWithPosition(position, kAnchorModeDefault);
    if (!anchor)
        return false;
    // The anchor is replaced only once the new one exists, so a failed move leaves the view where
    // it was.
    found->second.mAnchor = anchor;
    renderIfOnDemand();
    return true;
}

bool ZQROverlayViewManager::setOverlayViewID(const std::string& overlayID, const std::string& placeID)
{
    const auto found = mViews.find(overlayID);
    if (found == mViews.end() || placeID.empty())
        return false;
    // A move to a place keeps the anchor mode the view had. The old anchor can be read without a
    // check because addOverlayView() is called only with an anchor that exists.
    const std::shared_ptr<Anchor> anchor =
        createViewAnchorWithPlaceID(placeID, found->second.mAnchor->getMAnchorMode());
    if (!anchor)
        return false;
    found->second.mAnchor = anchor;
    renderIfOnDemand();
    return true;
}

bool ZQROverlayViewManager::removeOverlayViewID(const std::string& overlayID)
{
    const auto found = mViews.find(overlayID);
    if (found == mViews.end())
        return false;
    // This copy keeps the view alive after its entry is erased; found is no longer valid from then
    // on.
    const std::shared_ptr<platform::View> view = found->second.mView;
    mViews.erase(found);
    view->removeFromSuperview();
    // With no views left nothing needs placing after a draw, so the callback goes too. The flag is
    // cleared even without an engine, so a later add registers the callback again.
    if (mViews.empty() && mPostDrawCallbackAdded) {
        if (QxEngine::QxIEngine* engine = mQxApplication ? mQxApplication->getEngine() : nullptr)
            engine->removePostDrawCallback(mPostDrawCallback);
        mPostDrawCallbackAdded = false;
    }
    renderIfOnDemand();
    return true;
}

std::shared_ptr<ZQROverlayViewManager::Anchor>
ZQROverlayViewManager::createViewAnchorWithPosition(const ZQRPosition& position, int64_t anchorMode) const
{
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    if (!venueLayout || !mPositionUtils)
        return nullptr;
    // A null scene stands for outside.
    const std::optional<std::string> layerName =
        venueLayout->getLayerNameForSceneContext(position.getScene() ? *position.getScene() : ZQRSceneContext());
    if (!layerName)
        return nullptr;
    // A position the utilities refuse (outside the map's limits) has no engine position to pin the view to.
    QxEngine::QxPosition converted;
    if (!mPositionUtils->convertZQRPosition(position, converted))
        return nullptr;
    // The position is converted to the layer of its own scene, and the anchor stores that layer's
    // name beside it, so the two belong together.
    return std::make_shared<Anchor>(mPositionUtils->getConvertToLayer(converted, *layerName), *layerName,
                                    anchorMode);
}

std::shared_ptr<ZQROverlayViewManager::Anchor>
ZQROverlayViewManager::createViewAnchorWithPlaceID(const std::string& placeID, int64_t anchorMode) const
{
    const std::shared_ptr<ZQRPoiDao> poiDao = mPoiDao.lock();
    if (!poiDao || !mPositionUtils)
        return nullptr;
    const std::shared_ptr<ZQRPoi> poi = poiDao->get(placeID);
    if (!poi)
        return nullptr;
    // A place brings its own centre and layer name, so unlike a position it needs no venue layout
    // here.
    return std::make_shared<Anchor>(mPositionUtils->getConvertToLayer(poi->getCenter(), poi->getLayerName()),
                                    poi->getLayerName(), anchorMode);
}

platform::Point ZQROverlayViewManager::centreForAnchor(const ZQRPoint& point, int64_t anchorMode,
                                                       const platform::Size& viewSize,
                                                       const platform::Size& engineViewSize)
{
    // The point is a fraction of the engine view with y counted from the bottom, while the result
    // counts y from the top: in a 400 by 800 view, (0.25, 0.75) becomes (100, 200).
    platform::Point centre{engineViewSize.width * point.x, engineViewSize.height * (1.0 - point.y)};
    // A mode outside the range gets no shift, which centres the view on the point.
    if (anchorMode < ZQRAnchorModeTopLeft || anchorMode > ZQRAnchorModeBottomRight)
        return centre;
    // The mode is read as a cell of a 3 by 3 grid, row by row. Mode 6 is column 0, row 2: a 60 by
    // 40 view at (100, 200) gets the centre (130, 180), which puts its bottom left corner on the
    // point. The middle column and the middle row shift nothing.
    const int64_t column = anchorMode % 3, row = anchorMode / 3;
    if (column == 0)
        centre.x += viewSize.width / 2;
    else if (column == 2)
        centre.x -= viewSize.width / 2;
    if (row == 0)
        centre.y += viewSize.height / 2;
    else if (row == 2)
        centre.y -= viewSize.height / 2;
    return centre;
}

bool ZQROverlayViewManager::addOverlayView(const std::string& overlayID,
                                           const std::shared_ptr<platform::View>& view,
                                           const std::shared_ptr<Anchor>& anchor)
{
    if (!mQxEAGLView || !mQxApplication)
        return false;
    // One view per id: an earlier view under the id would otherwise stay on the map, placed nowhere.
    const auto earlier = mViews.find(overlayID);
    // The same view added again under its id stays in place and only gets the new anchor.
    if (earlier != mViews.end() && earlier->second.mView != view)
        earlier->second.mView->removeFromSuperview();
    mViews[overlayID] = AnchoredView{anchor, view};
    mQxEAGLView->addSubview(view);
    // One registration serves all views. If there is no engine yet, the flag stays false and the
    // next add tries again.
    if (!mPostDrawCallbackAdded) {
        if (QxEngine::QxIEngine* engine = mQxApplication->getEngine()) {
            engine->addPostDrawCallback(mPostDrawCallback);
            mPostDrawCallbackAdded = true;
        }
    }
    renderIfOnDemand();
    return true;
}

void ZQROverlayViewManager::renderIfOnDemand()
{
    // An engine view that renders on demand has to be told to draw after a change, since the
    // post-draw callback runs only after a draw; in the other mode nothing is asked for here.
    if (mQxEAGLView && mQxEAGLView->renderOnDemand())
        mQxEAGLView->renderScene();
}
