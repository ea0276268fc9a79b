/*
 * Fills a component registry with the classes of the layer, through one static call per class.
 * Control goes from here into the registerClass of the class concerned, which adds the class and
 * its signal handlers to the registry passed along. No component is constructed on the way: that
 * takes a map view and a JSON element, and neither is at hand here.
 */
#include "sdk/framework/ZQRComponentRegistry.h"

#include "sdk/bundles/ZQRBundleFactory.h"
#include "sdk/bundles/ZQRBundleSelector.h"
#include "sdk/cameracontrol/ZQRCameraDrivenExplorer.h"
#include "sdk/cameracontrol/ZQRCameraListenerMediator.h"
#include "sdk/cameracontrol/ZQRCameraManager.h"
#include "sdk/cameracontrol/ZQRExploreSolver.h"
#include "sdk/cameracontrol/ZQRManipulator.h"
#include "sdk/compass/ZQRCompassDataSource.h"
#include "sdk/compass/ZQRCompassView.h"
#include "sdk/floors/ZQRBuildingManager.h"
#include "sdk/floors/ZQRBuildingOverlay.h"
#include "sdk/floors/ZQRLayerManager.h"
#include "sdk/interaction/ZQRDeviceOrientationDispatcher.h"
#include "sdk/interaction/ZQRMapAPIBridge.h"
#include "sdk/interaction/ZQRMapInteractionDispatcher.h"
#include "sdk/loading/ZQRMapLoader.h"
#include "sdk/loading/ZQRResourceManager.h"
#include "sdk/loading/ZQRSceneView.h"
#include "sdk/location/ZQRLocationAPIBridge.h"
#include "sdk/location/ZQRLocationOverlay.h"
#include "sdk/location/ZQRLocationTracker.h"
#include "sdk/location/ZQRLocationTrackerView.h"
#include "sdk/location/ZQRLocationTrackingModeAPIBridge.h"
#include "sdk/location/ZQRLocationTrackingModeListenerMediator.h"
#include "sdk/mapview/ZQRLifeCycleListenerMediator.h"
#include "sdk/mapview/ZQRMapListenerMediator.h"
#include "sdk/navigation/ZQRComputeRouteAPIBridge.h"
#include "sdk/navigation/ZQRNavigationController.h"
#include "sdk/navigation/ZQRNavigationInstructionSource.h"
#include "sdk/navigation/ZQRNavigationView.h"
#include "sdk/navigation/ZQRRouteComputer.h"
#include "sdk/navigation/ZQRRouteController.h"
#include "sdk/navigationoverlay/ZQRNavigationOverlay.h"
#include "sdk/overlays/ZQROverlayViewManager.h"
#include "sdk/parameters/ZQRParametersLoader.h"
#include "sdk/parameters/ZQRStyleAPIBridge.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/placecard/ZQRPlaceInfoView.h"
#include "sdk/placedata/ZQRPlaceDataSource.h"
#include "sdk/placedata/ZQRPlaceOverlay.h"
#include "sdk/places/ZQRCustomDataManager.h"
#include "sdk/positions/ZQRUtilsController.h"
#include "sdk/routesetup/ZQRRouteSetupController.h"
#include "sdk/routesetup/ZQRRouteSetupView.h"
#include "sdk/routesetup/ZQRRouteView.h"
#include "sdk/search/ZQRLocatePlaceAPIBridge.h"
#include "sdk/search/ZQRLocatePlaceButtonView.h"
#include "sdk/search/ZQRLocatePlaceView.h"
#include "sdk/selection/ZQRBuildingListenerMediator.h"
#include "sdk/selection/ZQRMarkerOverlay.h"
#include "sdk/selection/ZQRPlaceInfoAPIBridge.h"
#include "sdk/selection/ZQRPlaceListenerMediator.h"
#include "sdk/selection/ZQRPlaceSelectedDispatcher.h"
#include "sdk/selection/ZQRPlaceSelectedSolver.h"
#include "sdk/selector/ZQRSelectorView.h"
#include "sdk/statistics/ZQRStatisticsAPIBridge.h"
#include "sdk/statistics/ZQRStatisticsManager.h"
#include "sdk/views/ZQRErrorView.h"
#include "sdk/views/ZQRSplashView.h"
#include "sdk/views/ZQRTopSafeMarginView.h"
#include "sdk/views/ZQRUiChoreographer.h"

// Every component class of the layer. A class that is not listed here cannot be made from the state
// machine's description. Each class registers itself and its handlers in its own file, beside the handlers:
//
//     void ZQRBundleSelector::registerClass(ZQRComponentRegistry& registry)
//     {
//         registry.add<ZQRBundleSelector>().handles(&ZQRBundleSelector::handleState);
//     }
//
// and gets one line here (with its header), kept in the order of the class names.
void ZQRComponentRegistry::addLayerClasses(ZQRComponentRegistry& registry)
{
    // A call needs the full definition of its class, so a new line here goes with a new include
    // above. The two lists are sorted differently, the includes by path and the calls by class
    // name. The header of ZQRNavigationOverlay, for example, follows that of ZQRRouteController,
    // because its directory sorts later, while its call comes well before.
    ZQRBuildingListenerMediator::registerClass(registry);
    ZQRBuildingManager::registerClass(registry);
    ZQRBuildingOverlay::registerClass(registry);
    ZQRBundleFactory::registerClass(registry);
    ZQRBundleSelector::registerClass(registry);
    ZQRCameraDrivenExplorer::registerClass(registry);
    ZQRCameraListenerMediator::registerClass(registry);
    ZQRCameraManager::registerClass(registry);
    ZQRCompassDataSource::registerClass(registry);
    ZQRCompassView::registerClass(registry);
    ZQRComputeRouteAPIBridge::registerClass(registry);
    ZQRCustomDataManager::registerClass(registry);
    ZQRDeviceOrientationDispatcher::registerClass(registry);
    ZQRErrorView::registerClass(registry);
    ZQRExploreSolver::registerClass(registry);
    ZQRLayerManager::registerClass(registry);
    // More than the host's callbacks hang on this line. The class also answers
    // ZQRMapReadyForPlaceUpdateSignal, and loading of place data goes on from that reply, so the
    // registration is needed even when the host sets no life-cycle listener.
    ZQRLifeCycleListenerMediator::registerClass(registry);
    ZQRLocatePlaceAPIBridge::registerClass(registry);
    ZQRLocatePlaceButtonView::registerClass(registry);
    ZQRLocatePlaceView::registerClass(registry);
    // The filters for fed locations, ZQRLocationUpdateAcceptance and its members, have no line in
    // this list. They derive from ZQRLocationUpdateAcceptanceStrategy instead of ZQRComponent and
    // are created directly in C++, not by name from a description.
    ZQRLocationAPIBridge::registerClass(registry);
    ZQRLocationOverlay::registerClass(registry);
    ZQRLocationTracker::registerClass(registry);
    ZQRLocationTrackerView::registerClass(registry);
    // Registering the bridge does not yet start tracking-mode work. Its start-up signals are
    // posted by the constructor, so they go out when a component is made from this entry.
    ZQRLocationTrackingModeAPIBridge::registerClass(registry);
    // Listens to the state signal that the bridge above posts. The two meet only through signals,
    // so without this entry the mode would still change but the host's listener would not hear of
    // it.
    ZQRLocationTrackingModeListenerMediator::registerClass(registry);
    ZQRManipulator::registerClass(registry);
    ZQRMapAPIBridge::registerClass(registry);
    ZQRMapInteractionDispatcher::registerClass(registry);
    // Names are compared letter by letter, so ZQRMapListenerMediator comes before ZQRMapLoader:
    // they first differ after "ZQRMapL", where "i" sorts before "o".
    ZQRMapListenerMediator::registerClass(registry);
    ZQRMapLoader::registerClass(registry);
    ZQRMarkerOverlay::registerClass(registry);
    ZQRNavigationController::registerClass(registry);
    ZQRNavigationInstructionSource::registerClass(registry);
    ZQRNavigationOverlay::registerClass(registry);
    ZQRNavigationView::registerClass(registry);
    ZQROverlayViewManager::registerClass(registry);
    ZQRParametersLoader::registerClass(registry);
    ZQRPlaceDataSource::registerClass(registry);
    ZQRPlaceInfoAPIBridge::registerClass(registry);
    ZQRPlaceInfoView::registerClass(registry);
    ZQRPlaceListenerMediator::registerClass(registry);
    ZQRPlaceOverlay::registerClass(registry);
    ZQRPlaceSelectedDispatcher::registerClass(registry);
    ZQRPlaceSelectedSolver::registerClass(registry);
    ZQRResourceManager::registerClass(registry);
    ZQRRouteComputer::registerClass(registry);
    ZQRRouteController::registerClass(registry);
    ZQRRouteSetupController::registerClass(registry);
    ZQRRouteSetupView::registerClass(registry);
    ZQRRouteView::registerClass(registry);
    ZQRSceneView::registerClass(registry);
    ZQRSelectorView::registerClass(registry);
    ZQRSplashView::registerClass(registry);
    ZQRStatisticsAPIBridge::registerClass(registry);
    ZQRStatisticsManager::registerClass(registry);
    ZQRStyleAPIBridge::registerClass(registry);
    ZQRThemeLoader::registerClass(registry);
    ZQRTopSafeMarginView::registerClass(registry);
    ZQRUiChoreographer::registerClass(registry);
    ZQRUtilsController::registerClass(registry);
}
