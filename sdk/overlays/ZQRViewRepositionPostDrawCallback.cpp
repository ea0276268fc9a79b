/*
 * Runs once per drawn frame and works in two passes over a copy of the manager's views. The first
 * pass projects each anchor, stores the result in the anchor, and uses that stored point to decide
 * whether the view shows and where it goes. The second pass reads the stored depths again to
 * restack the views, so it has to follow the first. Copied entries share their anchors and views
 * with the manager, so the points written here are also seen through it.
 */
#include "sdk/overlays/ZQRViewRepositionPostDrawCallback.h"

#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxICamera.h"
#include "scene/QxLayerManager.h"
#include "sdk/loading/ZQREAGLView.h"
#include "sdk/places/ZQRVenueLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

void ZQRViewRepositionPostDrawCallback::postDraw(QxEngine::QxIEngineContext*)
{
    // The locked pointer is held until the frame is done, so the manager outlives the loop even if
    // a view's code drops its last other owner.
    const std::shared_ptr<ZQROverlayViewManager> manager = mManager.lock();
    if (!manager || !manager->getMQxEAGLView())
        return;
    // A copy: a view's own code may change the manager's views while it is moved.
    std::vector<ZQROverlayViewManager::AnchoredView> views;
    views.reserve(manager->getMViews().size());
    for (const auto& [id, view] : manager->getMViews())
        views.push_back(view);
    for (ZQROverlayViewManager::AnchoredView& view : views) {
        updateAnchorViewScreenCoordinates(*manager, view);
        if (isAnchorViewVisible(*manager, view)) {
            // Placed before it is unhidden, so a view coming back into sight doesn't appear at the
            // spot where it was last shown.
            updateAnchorViewLocationOnScreen(*manager, view);
            view.mView->setHidden(false);
        } else {
            view.mView->setHidden(true);
        }
    }
    sortOverlayViewsAndUpdateOrderWithinScene(*manager, views);
}

void ZQRViewRepositionPostDrawCallback::updateAnchorViewScreenCoordinates(
    ZQROverlayViewManager& manager, ZQROverlayViewManager::AnchoredView& view) const
{
    QxEngine::QxIEngine* engine = manager.getMQxApplication() ? manager.getMQxApplication()->getEngine() : nullptr;
    QxEngine::QxICamera* camera = engine ? engine->getLayoutManager() : nullptr;
    // Without a camera nothing can be projected: the view is hidden rather than left where it was.
    constexpr double unknown = -std::numeric_limits<double>::infinity();
    ZQRPoint point{unknown, unknown, unknown};
    if (camera)
        camera->worldToScreen(view.mAnchor->getMPosition(), &point.x, &point.y, &point.z);
    view.mAnchor->setMPoint(point);
}

bool ZQRViewRepositionPostDrawCallback::isAnchorViewVisible(ZQROverlayViewManager& manager,
                                                            const ZQROverlayViewManager::AnchoredView& view) const
{
    return isAnchorViewLayerVisible(manager, view) && isAnchorViewOnScreen(view);
}

bool ZQRViewRepositionPostDrawCallback::isAnchorViewLayerVisible(
    ZQROverlayViewManager& manager, const ZQROverlayViewManager::AnchoredView& view) const
{
    QxEngine::QxIEngine* engine = manager.getMQxApplication() ? manager.getMQxApplication()->getEngine() : nullptr;
    QxEngine::QxLayerManager* layers = engine ? engine->getLayerManager() : nullptr;
    const std::string& layerName = view.mAnchor->getMLayerName();
    const QxEngine::QxRefPtr<QxEngine::QxLayer> layer = layers ? layers->editLayer(layerName) : nullptr;
    // A missing engine, layer manager or layer ends here too, and the view is hidden.
    if (!layer || !layer->isVisible())
        return false;
    const std::shared_ptr<ZQRVenueLayout> venueLayout = manager.getMVenueLayout();
    const bool global = venueLayout && layerName == venueLayout->getMGlobalLayerName();
    // Global-layer anchors don't need their layer in focus: with an above-ground floor focused,
    // both that floor's anchors and the global ones pass, while other floors' anchors fail. Once
    // the venue layout is gone, no name counts as global and only the focused layer passes.
    if (global)
        return !manager.getMFocusedUnderground();
    return layerName == manager.getMFocusedLayer();
}

bool ZQRViewRepositionPostDrawCallback::isAnchorViewOnScreen(const ZQROverlayViewManager::AnchoredView& view) const
{
    // Only finiteness is tested, not the range 0 to 1. An anchor at x = 1.2 still counts, so a
    // wide view slides out over the edge instead of vanishing when its anchor crosses it.
    const ZQRPoint& point = view.mAnchor->getMPoint();
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

void ZQRViewRepositionPostDrawCallback::updateAnchorViewLocationOnScreen(
    ZQROverlayViewManager& manager, const ZQROverlayViewManager::AnchoredView& view) const
{
    const platform::Size engineViewSize = manager.getMQxEAGLView()->getFrame().size;
    const platform::Size size = view.mView->getFrame().size;
    const platform::Point centre = ZQROverlayViewManager::centreForAnchor(
        view.mAnchor->getMPoint(), view.mAnchor->getMAnchorMode(), size, engineViewSize);
    // Turns the centre into the frame's origin and keeps the size: centre (100, 50) with size 40 x
    // 20 gives origin (80, 40).
    view.mView->setFrame({{centre.x - size.width / 2, centre.y - size.height / 2}, size});
}

void ZQRViewRepositionPostDrawCallback::sortOverlayViewsAndUpdateOrderWithinScene(
    ZQROverlayViewManager& manager, std::vector<ZQROverlayViewManager::AnchoredView>& views) const
{
    // Non-finite depths (hidden views) must not break the ordering: they compare as the farthest.
    const auto depth = [](const ZQROverlayViewManager::AnchoredView& view) {
        const double z = view.mAnchor->getMPoint().z;
        return std::isnan(z) ? std::numeric_limits<double>::infinity() : z;
    };
    // Stable, so views of equal depth keep the map's order by overlay id and don't swap places
    // from frame to frame.
    std::stable_sort(views.begin(), views.end(),
                     [&](const auto& a, const auto& b) { return depth(a) < depth(b); });
    // Nearest first: each one sent back goes behind the ones before, so the farthest ends at the very back.
    ZQREAGLView& engineView = *manager.getMQxEAGLView();
    for (const ZQROverlayViewManager::AnchoredView& view : views)
        engineView.sendSubviewToBack(view.mView.get());
}
