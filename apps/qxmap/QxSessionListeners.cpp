/*
 * Turns the reports of one map view into lines of text on a stream. The constructor builds the
 * listener objects and fills their handlers with lambdas that write to the stream, but the view
 * learns of them only through install, so nothing is printed until that is called. The handlers
 * reach the stream through a copied pointer, so the stream has to outlive every call the view can
 * still make.
 */
#include "QxSessionListeners.h"

#include "framework/ZQRBuildingListener.h"
#include "framework/ZQRCameraListener.h"
#include "framework/ZQRLifeCycleListener.h"
#include "framework/ZQRLocationTrackingModeListener.h"
#include "framework/ZQRMapListener.h"
#include "framework/ZQRMapView.h"
#include "framework/ZQRPlaceListener.h"

#include <ostream>

QxSessionListeners::QxSessionListeners(ZQRMapView& view, std::ostream& out)
    : mView(view), mLifeCycle(std::make_shared<ZQRLifeCycleListener>()), mMap(std::make_shared<ZQRMapListener>()),
      mPlace(std::make_shared<ZQRPlaceListener>()), mBuilding(std::make_shared<ZQRBuildingListener>()),
      mCamera(std::make_shared<ZQRCameraListener>()),
      mTrackingMode(std::make_shared<ZQRLocationTrackingModeListener>())
{
    // The handlers copy this pointer and capture nothing of the object itself, so they depend on
    // the stream alone.
    std::ostream* stream = &out;
    // Makes the handler for a report that carries nothing but the view: said("mapDidLoad:") prints
    // "listener mapDidLoad:". The name is kept as a pointer, not copied, so pass string literals
    // only. std::endl flushes each line, so the output is up to date even if the run stops early.
    const auto said = [stream](const char* name) {
        return [stream, name](ZQRMapView&) { *stream << "listener " << name << std::endl; };
    };
    mLifeCycle->mMapReadyForPlaceUpdate = said("mapReadyForPlaceUpdate:");
    mLifeCycle->mMapDidInitializeEngine = said("mapDidInitializeEngine:");
    mLifeCycle->mMapDidLoad = said("mapDidLoad:");
    mLifeCycle->mMapDidGainFocus = said("mapDidGainFocus:");
    mLifeCycle->mMapDidDisplayPlaceInfo = [stream](ZQRMapView&, const std::string& placeID) {
        *stream << "listener map:didDisplayPlaceInfo: " << placeID << std::endl;
    };
    mLifeCycle->mMapDidDisplaySearch = said("mapDidDisplaySearch:");
    mLifeCycle->mMapDidDisplayRouteSetup = said("mapDidDisplayRouteSetup:");
    mLifeCycle->mMapDidDisplayRoute = [stream](ZQRMapView&, const std::shared_ptr<const ZQRRouteResult>&) {
        *stream << "listener map:didDisplayRoute:" << std::endl;
    };
    mMap->mMapSceneDidUpdate = [stream](ZQRMapView&, const ZQRSceneContext&, int64_t viewMode) {
        *stream << "listener map:sceneDidUpdate:withMode: " << viewMode << std::endl;
    };
    // The position may be null, which adds " none" to the line; the coordinates of a position that
    // is there are not printed.
    mMap->mMapDidReceiveTapGesture = [stream](ZQRMapView&, const ZQRPosition* position) {
        *stream << "listener map:didReceiveTapGesture:" << (position ? "" : " none") << std::endl;
    };
    // The session consumes no selection: the SDK's own place screens follow.
    mPlace->mMapDidSelectPlace = [stream](ZQRMapView&, const std::string& placeID, const ZQRPosition*) {
        *stream << "listener map:didSelectPlace:withPosition: " << placeID << std::endl;
        return false;
    };
    mBuilding->mMapDidSelectBuilding = [stream](ZQRMapView&, const std::string& buildingID, const ZQRPosition*) {
        *stream << "listener map:didSelectBuilding:withPosition: " << buildingID << std::endl;
        // The same answer as for a place above: the selection is reported, not consumed.
        return false;
    };
    mCamera->mMapCameraDidMove = said("mapCameraDidMove:");
    mTrackingMode->mMapDidUpdateLocationTrackingMode = [stream](ZQRMapView&, int64_t mode) {
        *stream << "listener map:didUpdateLocationTrackingMode: " << mode << std::endl;
    };
}

QxSessionListeners::~QxSessionListeners() = default;

void QxSessionListeners::install()
{
    // The same objects are handed over on each call, so the handlers filled in the constructor
    // serve again after a reload.
    mView.setLifeCycleListener(mLifeCycle);
    mView.setMapListener(mMap);
    mView.setPlaceListener(mPlace);
    mView.setBuildingListener(mBuilding);
    mView.setCameraListener(mCamera);
    mView.setLocationTrackingModeListener(mTrackingMode);
}
