/*
 * Collects inputs that arrive by separate signals and connects the engine's picks to the SDK once
 * the set is complete. Each handler stores its part and calls the same check, so whichever signal
 * comes last triggers the registration and no order is needed.
 */
#include "sdk/selection/ZQRPlaceSelectedDispatcher.h"

#include "framework/ZQRMapView.h"
#include "map/QxIMapModule.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/loading/ZQREAGLView.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/positions/ZQRPositionUtilsReadySignal.h"
#include "sdk/selection/ZQREnginePlaceListener.h"

ZQRPlaceSelectedDispatcher::ZQRPlaceSelectedDispatcher(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{}

ZQRPlaceSelectedDispatcher::~ZQRPlaceSelectedDispatcher() = default;

void ZQRPlaceSelectedDispatcher::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRPlaceSelectedDispatcher>()
        .handles(&ZQRPlaceSelectedDispatcher::handleMapLoaded)
        .handles(&ZQRPlaceSelectedDispatcher::handleParametersLoaded)
        .handles(&ZQRPlaceSelectedDispatcher::handlePlaceDataLoaded)
        .handles(&ZQRPlaceSelectedDispatcher::handlePositionUtilsReady);
}

void ZQRPlaceSelectedDispatcher::handleMapLoaded(const ZQRMapLoadedSignal& signal)
{
    mQxMapModule = signal.getMQxMapModule();
    mQxEAGLView = signal.getMQxEAGLView();
    // An empty weak pointer reports expired just as a dead one does. The flag tells them apart, so
    // a map module that came without a view is not mistaken for one whose view is gone.
    mHasEngineView = signal.getMQxEAGLView() != nullptr;
    createPlaceListenerIfReady();
}

void ZQRPlaceSelectedDispatcher::handleParametersLoaded(const ZQRParametersLoadedSignal& signal)
{
    mVenueLayout = signal.getMVenueLayout();
    createPlaceListenerIfReady();
}

void ZQRPlaceSelectedDispatcher::handlePlaceDataLoaded(const ZQRPlaceDataLoadedSignal& signal)
{
    mPoiDao = signal.getMPoiDao();
    createPlaceListenerIfReady();
}

void ZQRPlaceSelectedDispatcher::handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal)
{
    mPositionUtils = signal.getMPositionUtils();
    createPlaceListenerIfReady();
}

void ZQRPlaceSelectedDispatcher::createPlaceListenerIfReady()
{
    // Without this check every later signal would register another listener, and one pick would be
    // reported several times.
    if (mPlaceListener)
        return;
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    const std::shared_ptr<ZQRPoiDao> poiDao = mPoiDao.lock();
    // The raw module pointer cannot show whether its target still exists, so the view answers for
    // it: given and expired means not alive, never given means the pointer alone decides.
    const bool moduleAlive = mQxMapModule && (!mHasEngineView || !mQxEAGLView.expired());
    ZQRMapView* mapView = getMapView();
    if (!venueLayout || !poiDao || !moduleAlive || !mPositionUtils || !mapView)
        return;
    // The listener takes all four weakly. The position utilities stay available to it at least as
    // long as this dispatcher holds its shared pointer.
    mPlaceListener = new ZQREnginePlaceListener(venueLayout, poiDao, mapView->getWeakReference(), mPositionUtils);
    mQxMapModule->addPlaceListener(QxEngine::QxRefPtr<QxMapModule::QxIPlaceListener>(mPlaceListener.get()));
}
