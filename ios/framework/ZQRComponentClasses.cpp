#include "framework/ZQRComponentRegistry.h"

#include "framework/ZQRBundleFactory.h"
#include "framework/ZQRBundleSelector.h"
#include "framework/ZQRLifeCycleListenerMediator.h"
#include "framework/ZQRMapLoader.h"
#include "framework/ZQRParametersLoader.h"
#include "framework/ZQRResourceManager.h"
#include "framework/ZQRSceneView.h"
#include "framework/ZQRStyleAPIBridge.h"
#include "framework/ZQRThemeLoader.h"
#include "framework/ZQRUtilsController.h"
#include "places/ZQRPlaceDataSource.h"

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
    ZQRLifeCycleListenerMediator::registerClass(registry);
    ZQRMapLoader::registerClass(registry);
    ZQRParametersLoader::registerClass(registry);
    ZQRPlaceDataSource::registerClass(registry);
    ZQRResourceManager::registerClass(registry);
    ZQRSceneView::registerClass(registry);
    ZQRStyleAPIBridge::registerClass(registry);
    ZQRThemeLoader::registerClass(registry);
    ZQRUtilsController::registerClass(registry);
}
