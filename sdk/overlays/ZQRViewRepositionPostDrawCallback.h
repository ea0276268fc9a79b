#pragma once
#include "application/QxIEnginePostDrawCallback.h"
#include "sdk/overlays/ZQROverlayViewManager.h"

#include <memory>

// The overlay views' repositioning after each drawn frame: every view of the manager is projected, shown and
// placed at its anchor or hidden, then all are stacked by depth (nearest in front). Holds the manager weakly:
// once the manager is gone the callback does nothing. Main thread only.
class ZQRViewRepositionPostDrawCallback : public QxEngine::QxIEnginePostDrawCallback
{
public:
    explicit ZQRViewRepositionPostDrawCallback(std::weak_ptr<ZQROverlayViewManager> manager)
        : mManager(std::move(manager))
    {}

    void postDraw(QxEngine::QxIEngineContext* context) override;

private:
    void updateAnchorViewScreenCoordinates(ZQROverlayViewManager& manager,
                                           ZQROverlayViewManager::AnchoredView& view) const;
    bool isAnchorViewVisible(ZQROverlayViewManager& manager,
                             const ZQROverlayViewManager::AnchoredView& view) const;
    bool isAnchorViewLayerVisible(ZQROverlayViewManager& manager,
                                  const ZQROverlayViewManager::AnchoredView& view) const;
    bool isAnchorViewOnScreen(const ZQROverlayViewManager::AnchoredView& view) const;
    void updateAnchorViewLocationOnScreen(ZQROverlayViewManager& manager,
                                          const ZQROverlayViewManager::AnchoredView& view) const;
    void sortOverlayViewsAndUpdateOrderWithinScene(ZQROverlayViewManager& manager,
                                                   std::vector<ZQROverlayViewManager::AnchoredView>& views) const;

    std::weak_ptr<ZQROverlayViewManager> mManager;
};
