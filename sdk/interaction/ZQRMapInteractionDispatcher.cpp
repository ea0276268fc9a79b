/*
 * Attaches one gesture recogniser to the engine view and turns its state changes into tap and drag
 * signals. The signal handlers collect what a pick needs: scene, position utilities, venue layout
 * and place data. When a touch arrives, gestureRecognizerShouldReceiveTouch works out the position
 * under the finger and keeps it in mTouchGeographicPosition; when the recogniser begins,
 * notifyMapTapGesture sends that position and clears it. The touch callback must therefore come
 * before the begin, or the tap carries no position.
 */
#include "sdk/interaction/ZQRMapInteractionDispatcher.h"

#include "camera/ZQRSceneContext.h"
#include "foundation/QxPosition.h"
#include "framework/ZQRMapView.h"
#include "sdk/camera/ZQRExploreSignal.h"
#include "sdk/cameracontrol/ZQRMapDragGestureSignal.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/interaction/ZQRMapTapGestureSignal.h"
#include "sdk/interaction/ZQRTouchGestureRecognizer.h"
#include "sdk/loading/ZQREAGLView.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/places/ZQRPoi.h"
#include "sdk/places/ZQRPoiDao.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRPositionUtilsReadySignal.h"

#include <cmath>

ZQRMapInteractionDispatcher::ZQRMapInteractionDispatcher(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element), mGestureRecognizer(std::make_shared<ZQRTouchGestureRecognizer>()),
      mScene(ZQRSceneContext::initOutside())
{
    mGestureRecognizer->addTarget(this,
                                  [this](platform::GestureRecognizer& recognizer) { gestureHandler(recognizer); });
    mGestureRecognizer->setDelegate(this);
    mGestureRecognizer->setCancelsTouchesInView(false);
}

ZQRMapInteractionDispatcher::~ZQRMapInteractionDispatcher()
{
    // A touch under way keeps the recogniser beyond this dispatcher: it must not call back into it.
    mGestureRecognizer->removeTarget(this);
    mGestureRecognizer->setDelegate(nullptr);
    // The view is held weakly, so it may be gone already, and then there is nothing to detach
    // from.
    if (const std::shared_ptr<ZQREAGLView> view = mQxEAGLView.lock())
        view->removeGestureRecognizer(mGestureRecognizer.get());
}

void ZQRMapInteractionDispatcher::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRMapInteractionDispatcher>()
        .handles(&ZQRMapInteractionDispatcher::handleMapLoaded)
        .handles(&ZQRMapInteractionDispatcher::handleParametersLoaded)
        .handles(&ZQRMapInteractionDispatcher::handleExplore)
        .handles(&ZQRMapInteractionDispatcher::handlePositionUtilsReady)
        .handles(&ZQRMapInteractionDispatcher::handlePlaceDataLoaded);
}

void ZQRMapInteractionDispatcher::handleMapLoaded(const ZQRMapLoadedSignal& signal)
{
    // A new engine view (a configuration loaded again) takes the recogniser from the old one.
    if (const std::shared_ptr<ZQREAGLView> old = mQxEAGLView.lock(); old && old != signal.getMQxEAGLView())
        old->removeGestureRecognizer(mGestureRecognizer.get());
    // Stored before the next call, which reads the view from this member.
    mQxEAGLView = signal.getMQxEAGLView();
    notifyMapInteractionOnView();
}

void ZQRMapInteractionDispatcher::handleParametersLoaded(const ZQRParametersLoadedSignal& signal)
{
    // Held weakly: once the layout's owners have released it, picks give no position.
    mVenueLayout = signal.getMVenueLayout();
}

void ZQRMapInteractionDispatcher::handleExplore(const ZQRExploreSignal& signal)
{
    // A signal without a scene leaves the previous one in place, because
    // getTouchGeographicPositionFromTapWithX dereferences mScene without a check. The constructor
    // supplies the scene used until the first explore signal.
    if (signal.getMScene())
        mScene = signal.getMScene();
}

void ZQRMapInteractionDispatcher::handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal)
{
    mPositionUtils = signal.getMPositionUtils();
}

void ZQRMapInteractionDispatcher::handlePlaceDataLoaded(const ZQRPlaceDataLoadedSignal& signal)
{
    // Also held weakly. Without place data a pick still gives a position, but the point is not
    // matched to a building.
    mPoiDao = signal.getMPoiDao();
}

void ZQRMapInteractionDispatcher::notifyMapInteractionOnView()
{
    if (const std::shared_ptr<ZQREAGLView> view = mQxEAGLView.lock())
        view->addGestureRecognizer(mGestureRecognizer);
}

bool ZQRMapInteractionDispatcher::gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&,
                                                                      const platform::Touch& touch)
{
    // A touch on another kind of view is refused here and leaves the kept position as it was.
    if (!isGestureOnMap(touch))
        return false;
    // The dereference relies on the check above: a touch without a view fails the cast in
    // isGestureOnMap and never gets here.
    const platform::View& view = *touch.getView();
    const platform::Point location = touch.locationInView(&view);
    const platform::Size& size = view.getBounds().size;
    // A view without a size has no point to pick under the finger: the tap carries no position rather than
    // a pick at NaN.
    if (!(size.width > 0.0) || !(size.height > 0.0) || !std::isfinite(location.x) || !std::isfinite(location.y)) {
        mTouchGeographicPosition.reset();
        return true;
    }
    // The pick takes fractions of the view's size: a touch at (100, 300) in a view of 400 by 600
    // is passed as 0.25 and 0.5. A failed pick stores no value, which also replaces a position
    // left by an earlier touch, and the touch is accepted all the same.
    mTouchGeographicPosition =
        getTouchGeographicPositionFromTapWithX(location.x / size.width, location.y / size.height);
    return true;
}

void ZQRMapInteractionDispatcher::gestureHandler(platform::GestureRecognizer& recognizer)
{
    // The begin of the gesture counts as the tap and each change as a drag; the other states, the
    // end among them, post nothing.
    switch (recognizer.getState()) {
    case platform::GestureRecognizer::State::eBegan:
        notifyMapTapGesture();
        break;
    case platform::GestureRecognizer::State::eChanged:
        notifyMapDragGesture();
        break;
    default:
        break;
    }
}

void ZQRMapInteractionDispatcher::notifyMapTapGesture()
{
    // Built before the reset, since the position comes from the member. The reset happens even
    // without a map view, so one touch's position serves one tap only.
    auto signal = std::make_shared<ZQRMapTapGestureSignal>(mTouchGeographicPosition);
    mTouchGeographicPosition.reset();
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::enqueueCoalescingNotificationWithSignal(std::move(signal), mapView);
}

void ZQRMapInteractionDispatcher::notifyMapDragGesture()
{
    // Several changes before the main loop falls idle reach the handlers as one signal, so drag
    // signals must not be counted as steps.
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::enqueueCoalescingNotificationWithSignal(std::make_shared<ZQRMapDragGestureSignal>(),
                                                                       mapView);
}

bool ZQRMapInteractionDispatcher::isGestureOnMap(const platform::Touch& touch) const
{
    return dynamic_cast<const ZQREAGLView*>(touch.getView()) != nullptr;
}

// Picks the map point under the finger, chooses the name of the layer it belongs to, and converts
// the two into a position. Returns no value without position utilities, when the pick fails or
// without a venue layout.
std::optional<ZQRPosition> ZQRMapInteractionDispatcher::getTouchGeographicPositionFromTapWithX(double x,
                                                                                               double y) const
{
    if (!mPositionUtils)
        return std::nullopt;
    QxEngine::QxPosition picked;
    if (!mPositionUtils->pickGeographicPointWithX(x, y, picked))
        return std::nullopt;
    // This layout supplies the layer name. The utilities have a layout of their own for the
    // conversion, checked separately further down.
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    if (!venueLayout)
        return std::nullopt;

    // The starting choice, kept for a point outside the scene's building: the global layer's name
    // where global mode is available, otherwise "".
    std::string layerName = venueLayout->isGlobalModeAvailable() ? venueLayout->getMGlobalLayerName() : "";
    const std::shared_ptr<ZQRPoiDao> poiDao = mPoiDao.lock();
    const std::optional<std::string>& buildingID = mScene->getBuildingID();
    if (poiDao && buildingID) {
        const std::shared_ptr<ZQRPoi> building = poiDao->get(*buildingID);
        // The scene being in a building is not enough; the picked point must also lie within its
        // rings. A tap beside the building keeps the name chosen above. Inside it, a scene context
        // without a layer name gives "", not the global layer.
        if (building && mPositionUtils->isInside2D(picked, building->getBoundingRings()))
            layerName = venueLayout->getLayerNameForSceneContext(*mScene).value_or("");
    }
    // The position even when the utilities call it invalid: the host hears where the finger was. Only a
    // conversion that had no venue layout to go by leaves nothing.
    if (!mPositionUtils->getMVenueLayout())
        return std::nullopt;
    // The zeros are only a start value: convertQxPosition receives this object to write its result
    // into.
    ZQRPosition position(0.0, 0.0, 0.0);
    mPositionUtils->convertQxPosition(picked, layerName, position);
    return position;
}
