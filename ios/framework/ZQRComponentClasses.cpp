#include "framework/ZQRComponentRegistry.h"

#include "camera/ZQRCompassView.h"
#include "camera/ZQRLocationTrackerView.h"
#include "framework/ZQRBundleFactory.h"
#include "framework/ZQRBundleSelector.h"
#include "framework/ZQRErrorView.h"
#include "framework/ZQRLifeCycleListenerMediator.h"
#include "framework/ZQRMapListenerMediator.h"
#include "framework/ZQRMapLoader.h"
#include "framework/ZQRParametersLoader.h"
#include "framework/ZQRResourceManager.h"
#include "framework/ZQRSceneView.h"
#include "framework/ZQRSplashView.h"
#include "framework/ZQRStyleAPIBridge.h"
#include "framework/ZQRThemeLoader.h"
#include "framework/ZQRTopSafeMarginView.h"
#include "framework/ZQRUiChoreographer.h"
#include "framework/ZQRUtilsController.h"
#include "places/ZQRCustomDataManager.h"
#include "places/ZQRPlaceDataSource.h"
#include "places/ZQRPlaceInfoView.h"
#include "places/ZQRSelectorView.h"
#include "screens/ZQRLocatePlaceButtonView.h"
#include "screens/ZQRLocatePlaceView.h"
#include "screens/ZQRNavigationView.h"
#include "screens/ZQRRouteSetupView.h"
#include "screens/ZQRRouteView.h"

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
