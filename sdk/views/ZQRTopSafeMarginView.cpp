/*
 * Paints a plain band in a theme colour. Construction turns touches off, each theme signal looks
 * the loader up afresh and repaints the background, and the parameters signal only stores its
 * object.
 */
#include "sdk/views/ZQRTopSafeMarginView.h"

#include "framework/ZQRMapView.h"
#include "platform/views/View.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/parameters/ZQRThemeUpdatedSignal.h"

ZQRTopSafeMarginView::ZQRTopSafeMarginView(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRContainerViewComponent(mapView, element)
{
    load();
}

void ZQRTopSafeMarginView::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRTopSafeMarginView>()
        .handles(&ZQRTopSafeMarginView::handleThemeUpdated)
        .handles(&ZQRTopSafeMarginView::handleParametersLoaded);
}

void ZQRTopSafeMarginView::load()
{
    // Uses the view the base class already provides; unlike the splash and error screens, no
    // container of its own is set first.
    getView()->setUserInteractionEnabled(false);
}

void ZQRTopSafeMarginView::handleThemeUpdated(const ZQRThemeUpdatedSignal&)
{
    // The cast gives null for a missing component and for one of another type, and both leave the
    // band unchanged.
    const auto themeLoader = std::dynamic_pointer_cast<ZQRThemeLoader>(getTopLevelComponent("themeLoader"));
    if (!themeLoader)
        return;
    mThemeLoader = themeLoader;
    if (const std::optional<platform::Color> color = themeLoader->colorPrimary())
        getView()->setBackgroundColor(*color);
}

void ZQRTopSafeMarginView::handleParametersLoaded(const ZQRParametersLoadedSignal& signal)
{
    mAppParams = signal.getMAppParams();
}
