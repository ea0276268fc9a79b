/*
 * Passes font changes to the engine's font manager, held as a raw pointer beside a weak reference
 * to the view that came with it. Uses of the pointer go through getMQxFontManager, which checks
 * that view first.
 */
#include "sdk/parameters/ZQRStyleAPIBridge.h"

#include "application/QxFontManager.h"
#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/loading/ZQREAGLView.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"

ZQRStyleAPIBridge::ZQRStyleAPIBridge(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{
    load();
}

ZQRStyleAPIBridge::~ZQRStyleAPIBridge()
{
    mQxFontManager = nullptr;
}

void ZQRStyleAPIBridge::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRStyleAPIBridge>().handles(&ZQRStyleAPIBridge::handleMapLoaded);
}

void ZQRStyleAPIBridge::handleMapLoaded(const ZQRMapLoadedSignal& signal)
{
    // A missing application or engine ends in a null font manager, and setMapFont then answers
    // false.
    QxApplication::QxIApplication* application = signal.getMQxApplication();
    QxEngine::QxIEngine* engine = application ? application->getEngine() : nullptr;
    mQxFontManager = engine ? engine->getFontManager() : nullptr;
    mQxEAGLView = signal.getMQxEAGLView();
    mFromEngineView = true;
}

void ZQRStyleAPIBridge::setMQxFontManager(QxFontManager* fontManager)
{
    // A pointer set here has no view to watch. Clearing the flag makes the getter skip the expiry
    // test, which the now empty weak reference would fail.
    mQxFontManager = fontManager;
    mQxEAGLView.reset();
    mFromEngineView = false;
}

QxFontManager* ZQRStyleAPIBridge::getMQxFontManager() const
{
    // The engine goes with its view; a font manager without a living view would be a dangling pointer.
    return mFromEngineView && mQxEAGLView.expired() ? nullptr : mQxFontManager;
}

bool ZQRStyleAPIBridge::setMapFont(const std::string& fontName)
{
    QxFontManager* fontManager = getMQxFontManager();
    return fontManager && fontManager->loadFont(fontName);
}
