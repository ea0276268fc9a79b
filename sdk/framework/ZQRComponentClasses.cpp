#include "sdk/framework/ZQRComponentRegistry.h"

#include "sdk/camera/ZQRCompassView.h"
#include "sdk/camera/ZQRLocationTrackerView.h"
#include "sdk/framework/ZQRBundleFactory.h"
#include "sdk/framework/ZQRBundleSelector.h"
#include "sdk/framework/ZQRErrorView.h"
#include "sdk/framework/ZQRLifeCycleListenerMediator.h"
#include "sdk/framework/ZQRMapListenerMediator.h"
#include "sdk/framework/ZQRMapLoader.h"
#include "sdk/framework/ZQRParametersLoader.h"
#include "sdk/framework/ZQRResourceManager.h"
#include "sdk/framework/ZQRSceneView.h"
#include "sdk/framework/ZQRSplashView.h"
#include "sdk/framework/ZQRStyleAPIBridge.h"
#include "sdk/framework/ZQRThemeLoader.h"
#include "sdk/framework/ZQRTopSafeMarginView.h"
#include "sdk/framework/ZQRUiChoreographer.h"
#include "sdk/framework/ZQRUtilsController.h"
#include "sdk/places/ZQRCustomDataManager.h"
#include "sdk/places/ZQRPlaceDataSource.h"
#include "sdk/places/ZQRPlaceInfoView.h"
#include "sdk/places/ZQRSelectorView.h"
#include "sdk/screens/ZQRLocatePlaceButtonView.h"
#include "sdk/screens/ZQRLocatePlaceView.h"
#include "sdk/screens/ZQRNavigationView.h"
#include "sdk/screens/ZQRRouteSetupView.h"
#include "sdk/screens/ZQRRouteView.h"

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
    ZQRBundleFactory::registerClass(registry);
    ZQRBundleSelector::registerClass(registry);
    ZQRCompassView::registerClass(registry);
    ZQRCustomDataManager::registerClass(registry);
    ZQRErrorView::registerClass(registry);
    ZQRLifeCycleListenerMediator::registerClass(registry);
    ZQRLocatePlaceButtonView::registerClass(registry);
    ZQRLocatePlaceView::registerClass(registry);
    ZQRLocationTrackerView::registerClass(registry);
    ZQRMapListenerMediator::registerClass(registry);
    ZQRMapLoader::registerClass(registry);
    ZQRNavigationView::registerClass(registry);
    ZQRParametersLoader::registerClass(registry);
    ZQRPlaceDataSource::registerClass(registry);
    ZQRPlaceInfoView::registerClass(registry);
    ZQRResourceManager::registerClass(registry);
    ZQRRouteSetupView::registerClass(registry);
    ZQRRouteView::registerClass(registry);
    ZQRSceneView::registerClass(registry);
    ZQRSelectorView::registerClass(registry);
    ZQRSplashView::registerClass(registry);
    ZQRStyleAPIBridge::registerClass(registry);
    ZQRThemeLoader::registerClass(registry);
    ZQRTopSafeMarginView::registerClass(registry);
    ZQRUiChoreographer::registerClass(registry);
    ZQRUtilsController::registerClass(registry);
}
