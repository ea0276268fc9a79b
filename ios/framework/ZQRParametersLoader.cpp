/*
 * Loads the venue layout and the application parameters once the state machine reaches the
 * matching state. The bundle ready signal must come first, as it supplies the manifest that both
 * are read from. The outcome leaves as one asynchronous signal: the loaded objects together, or an
 * error for the first step that failed.
 */
#include "framework/ZQRParametersLoader.h"

#include "framework/ZQRAppParams.h"
#include "framework/ZQRBundleManifest.h"
#include "framework/ZQRBundleReadySignal.h"
#include "framework/ZQRComponentRegistry.h"
#include "framework/ZQRErrorSignal.h"
#include "framework/ZQRNotificationCenter.h"
#include "framework/ZQRParametersFiles.h"
#include "framework/ZQRParametersLoadedSignal.h"
#include "framework/ZQRStateClass.h"
#include "framework/ZQRStateSignal.h"
#include "places/ZQRVenueLayout.h"

ZQRParametersLoader::ZQRParametersLoader(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{}

void ZQRParametersLoader::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRParametersLoader>()
        .handles(&ZQRParametersLoader::handleBundleReady)
        .handles(&ZQRParametersLoader::handleState);
}

// Only remembers the manifest; reading waits for the state change. A later ready signal replaces
// the manifest used by the next load.
void ZQRParametersLoader::handleBundleReady(const ZQRBundleReadySignal& signal)
{
    mBundleManifest = signal.getMBundleManifest();
}

// The handler receives state signals for other states too and ignores them.
void ZQRParametersLoader::handleState(const ZQRStateSignal& signal)
{
    if (signal.getNewState() == ZQRStateClass::eLoadParameters)
        loadParameters();
}

void ZQRParametersLoader::loadParameters()
{
    // Without a ready bundle there is no layout to read: the same failure as a bundle without one.
    if (!mBundleManifest || !loadVenueLayout(*mBundleManifest)) {
        // Stops here, so the application parameters are not read after a layout failure and only
        // one error is posted per attempt.
        postError(mscVenueLayoutError);
        return;
    }
    if (!loadApplicationParameters(*mBundleManifest)) {
        postError(mscParametersError);
        return;
    }
    // Reached only when both loads succeeded, so receivers of this signal get two non-null
    // pointers.
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRParametersLoadedSignal>(mAppParams, mVenueLayout), mapView);
}

// Overwrites the member even on failure, so a failed load leaves null instead of the layout of an
// earlier bundle. The parameters below follow the same rule.
bool ZQRParametersLoader::loadVenueLayout(const ZQRBundleManifest& manifest)
{
    mVenueLayout = ZQRParametersFiles::loadVenueLayout(manifest);
    return mVenueLayout != nullptr;
}

bool ZQRParametersLoader::loadApplicationParameters(const ZQRBundleManifest& manifest)
{
    mAppParams = ZQRParametersFiles::loadApplicationParameters(manifest);
    return mAppParams != nullptr;
}

// Does nothing without a map view, because the view is the sender of the notification.
void ZQRParametersLoader::postError(const char* message)
{
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRErrorSignal>(message), mapView);
}
