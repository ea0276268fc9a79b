/*
 * Works in two steps driven by signals: the bundle-ready signal just stores the manifest, and the
 * later state signal starts the reading. The venue layout is read before the parameters, and the
 * first read that gives null posts an error and ends the attempt. When both succeed they go out
 * together in one signal, so a listener gets a layout and parameters read in the same pass.
 */
#include "sdk/parameters/ZQRParametersLoader.h"

#include "sdk/bundles/ZQRBundleManifest.h"
#include "sdk/bundles/ZQRBundleReadySignal.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRErrorSignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateClass.h"
#include "sdk/framework/ZQRStateSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/parameters/ZQRAppParams.h"
#include "sdk/parameters/ZQRParametersFiles.h"
#include "sdk/places/ZQRVenueLayout.h"

ZQRParametersLoader::ZQRParametersLoader(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{}

void ZQRParametersLoader::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRParametersLoader>()
        .handles(&ZQRParametersLoader::handleBundleReady)
        .handles(&ZQRParametersLoader::handleState);
}

void ZQRParametersLoader::handleBundleReady(const ZQRBundleReadySignal& signal)
{
    mBundleManifest = signal.getMBundleManifest();
}

void ZQRParametersLoader::handleState(const ZQRStateSignal& signal)
{
    if (signal.getNewState() == ZQRStateClass::eLoadParameters)
        loadParameters();
}

void ZQRParametersLoader::loadParameters()
{
    // Without a ready bundle there is no layout to read: the same failure as a bundle without one.
    if (!mBundleManifest || !loadVenueLayout(*mBundleManifest)) {
        postError(mscVenueLayoutError);
        return;
    }
    if (!loadApplicationParameters(*mBundleManifest)) {
        postError(mscParametersError);
        return;
    }
    // Without a map view there is no sender, so nothing is posted; the objects just read still
    // stay available through the getters.
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRParametersLoadedSignal>(mAppParams, mVenueLayout), mapView);
}

bool ZQRParametersLoader::loadVenueLayout(const ZQRBundleManifest& manifest)
{
    // The member is overwritten even when the read gives null, so a failed read also drops the
    // layout kept from an earlier one.
    mVenueLayout = ZQRParametersFiles::loadVenueLayout(manifest);
    return mVenueLayout != nullptr;
}

bool ZQRParametersLoader::loadApplicationParameters(const ZQRBundleManifest& manifest)
{
    mAppParams = ZQRParametersFiles::loadApplicationParameters(manifest);
    return mAppParams != nullptr;
}

void ZQRParametersLoader::postError(const char* message)
{
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRErrorSignal>(message), mapView);
}
