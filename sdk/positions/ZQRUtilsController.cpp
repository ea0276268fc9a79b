/*
 * Waits for two independent signals, one bringing the engine application and the other the venue
 * layout, and builds the position utilities once both are at hand. Each handler stores its half
 * before it calls the shared check, so either order of arrival works.
 */
#include "sdk/positions/ZQRUtilsController.h"

#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRPositionUtilsReadySignal.h"

ZQRUtilsController::ZQRUtilsController(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{}

ZQRUtilsController::~ZQRUtilsController()
{
    mQxApplication = nullptr;
}

void ZQRUtilsController::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRUtilsController>()
        .handles(&ZQRUtilsController::handleMapLoaded)
        .handles(&ZQRUtilsController::handleParametersLoaded);
}

void ZQRUtilsController::handleMapLoaded(const ZQRMapLoadedSignal& signal)
{
    mQxApplication = signal.getMQxApplication();
    ifReadyCreateAndPostPositionUtils();
}

void ZQRUtilsController::handleParametersLoaded(const ZQRParametersLoadedSignal& signal)
{
    mVenueLayout = signal.getMVenueLayout();
    ifReadyCreateAndPostPositionUtils();
}

void ZQRUtilsController::ifReadyCreateAndPostPositionUtils()
{
    // The member is weak, so the layout may have expired since its signal; this strong reference
    // holds it through the construction below.
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    if (!venueLayout || !mQxApplication)
        return;
    // Stored before posting because the signal holds the utilities weakly: without this owner they
    // would be gone when it is heard. Without a map view they are kept but not announced.
    mPositionUtils = std::make_shared<ZQRPositionUtils>(mQxApplication, venueLayout);
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRPositionUtilsReadySignal>(mPositionUtils), mapView);
}
