#pragma once
#include "foundation/QxPosition.h"
#include "foundation/QxReferenced.h"
#include "framework/ZQROverlayViewInterface.h"
#include "platform/layout/Geometry.h"
#include "sdk/framework/ZQRComponent.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

class ZQRComponentRegistry;
class ZQREAGLView;
class ZQRExploreSignal;
class ZQRMapLoadedSignal;
class ZQRParametersLoadedSignal;
class ZQRPlaceDataLoadedSignal;
class ZQRPoiDao;
class ZQRPositionUtils;
class ZQRPositionUtilsReadySignal;
class ZQRVenueLayout;
class ZQRViewRepositionPostDrawCallback;

namespace QxApplication {
class QxIApplication;
}

// The last projection of an anchor: x from 0 at the engine view's left edge to 1 at its right edge, y from 0
// at the bottom edge to 1 at the top edge, z from 0 at the camera's near plane to 1 at its far plane. A
// coordinate the engine cannot give is infinite.
struct ZQRPoint
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// Views floating over the map, each pinned to a position or a place of the venue (the host's overlay views,
// the navigation's floor-change bubbles). After every drawn frame each view is moved to its anchor's screen
// point, hidden when its anchor cannot be seen (its layer hidden, its floor not in focus, the point not
// projectable) and stacked so that nearer anchors cover farther ones; all of them stay behind the engine
// view's other subviews.
//
// Other components reach it by its id:
//
//     auto overlays = std::dynamic_pointer_cast<ZQROverlayViewManager>(
//         getTopLevelComponent(ZQROverlayViewManager::mscComponentID));
//     overlays->addOverlayViewID(id, view, position, ZQRAnchorModeLeft);
//     overlays->removeOverlayViewID(id);
//
// Adding needs the map (ZQRMapLoadedSignal), and the venue layout and position utilities for a position or
// the POI access for a place: before they arrive an add answers false. An add answers false, and shows
// nothing, for a null view, an empty place id, a position the utilities cannot convert (outside the map or
// in a scene the venue does not have) or a place without a POI. An add under an id already present takes the
// earlier view off the map first: one view per id.
//
// The repositioning runs in a post-draw callback installed on the engine while at least one view exists.
// With rendering on demand every add, re-anchor and remove draws a frame at once. Main thread only.
class ZQROverlayViewManager : public ZQRComponent,
                              public ZQROverlayViewInterface,
                              public std::enable_shared_from_this<ZQROverlayViewManager>
{
public:
    static constexpr std::string_view mscClassName = "ZQROverlayViewManager";
    static constexpr const char* mscComponentID = "overlayViewManager";

    // Where a view is pinned: an engine position in the system of the layer that holds it.
    class Anchor
    {
    public:
        Anchor(const QxEngine::QxPosition& position, std::string layerName, int64_t anchorMode)
            : mPosition(position), mLayerName(std::move(layerName)), mAnchorMode(anchorMode)
        {}
        const QxEngine::QxPosition& getMPosition() const { return mPosition; }
        const std::string& getMLayerName() const { return mLayerName; }
        int64_t getMAnchorMode() const { return mAnchorMode; }
        void setMAnchorMode(int64_t mode) { mAnchorMode = mode; }
        // (0, 0, 0) until the first frame after the anchor was made.
        const ZQRPoint& getMPoint() const { return mPoint; }
        void setMPoint(const ZQRPoint& point) { mPoint = point; }

    private:
        QxEngine::QxPosition mPosition;
        std::string mLayerName;
        int64_t mAnchorMode;
        ZQRPoint mPoint;
    };

    // A view with its anchor; the anchor is replaced when the view is re-anchored.
    struct AnchoredView
    {
        std::shared_ptr<Anchor> mAnchor;
        std::shared_ptr<platform::View> mView;
    };

    ZQROverlayViewManager(ZQRMapView* mapView, const nlohmann::json& element);
    // Leaves its callback installed: the callback then finds no manager and does nothing.
    ~ZQROverlayViewManager() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    void handleMapLoaded(const ZQRMapLoadedSignal& signal);
    void handleParametersLoaded(const ZQRParametersLoadedSignal& signal);
    void handlePlaceDataLoaded(const ZQRPlaceDataLoadedSignal& signal);
    void handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal);
    // Follows the floor in focus (the global layer in the global view); a building or floor the venue does
    // not have leaves the focus as it was.
    void handleExplore(const ZQRExploreSignal& signal);

    bool addOverlayViewID(const std::string& overlayID, std::shared_ptr<platform::View> view,
                          const ZQRPosition& position) override;
    bool addOverlayViewID(const std::string& overlayID, std::shared_ptr<platform::View> view,
                          const ZQRPosition& position, int64_t anchorMode) override;
    bool addOverlayViewID(const std::string& overlayID, std::shared_ptr<platform::View> view,
                          const std::string& placeID) override;
    bool addOverlayViewID(const std::string& overlayID, std::shared_ptr<platform::View> view,
                          const std::string& placeID, int64_t anchorMode) override;
    // Re-anchors at the position with kAnchorModeDefault.
    bool setOverlayViewID(const std::string& overlayID, const ZQRPosition& position) override;
    // Re-anchors on the place, keeping the view's mode.
    bool setOverlayViewID(const std::string& overlayID, const std::string& placeID) override;
    bool removeOverlayViewID(const std::string& overlayID) override;

    // Null when the position cannot be converted or its scene has no layer.
    std::shared_ptr<Anchor> createViewAnchorWithPosition(const ZQRPosition& position, int64_t anchorMode) const;
    // Null for a place without a POI.
    std::shared_ptr<Anchor> createViewAnchorWithPlaceID(const std::string& placeID, int64_t anchorMode) const;

    // The centre of a view of `viewSize` whose anchor projected to `point`, in the engine view's coordinates
    // for an engine view of `engineViewSize`.
    static platform::Point centreForAnchor(const ZQRPoint& point, int64_t anchorMode,
                                           const platform::Size& viewSize, const platform::Size& engineViewSize);

    const std::map<std::string, AnchoredView>& getMViews() const { return mViews; }
    const std::shared_ptr<ZQREAGLView>& getMQxEAGLView() const { return mQxEAGLView; }
    QxApplication::QxIApplication* getMQxApplication() const { return mQxApplication; }
    const QxEngine::QxRefPtr<ZQRViewRepositionPostDrawCallback>& getMPostDrawCallback() const
    {
        return mPostDrawCallback;
    }
    bool getMPostDrawCallbackAdded() const { return mPostDrawCallbackAdded; }
    const std::string& getMFocusedLayer() const { return mFocusedLayer; }
    bool getMFocusedUnderground() const { return mFocusedUnderground; }
    std::shared_ptr<ZQRVenueLayout> getMVenueLayout() const { return mVenueLayout.lock(); }

private:
    bool addOverlayView(const std::string& overlayID, const std::shared_ptr<platform::View>& view,
                        const std::shared_ptr<Anchor>& anchor);
    void renderIfOnDemand();

    std::map<std::string, AnchoredView> mViews;
    std::shared_ptr<ZQREAGLView> mQxEAGLView;
    QxApplication::QxIApplication* mQxApplication = nullptr;
    std::weak_ptr<ZQRVenueLayout> mVenueLayout;
    std::weak_ptr<ZQRPoiDao> mPoiDao;
    std::shared_ptr<ZQRPositionUtils> mPositionUtils;
    QxEngine::QxRefPtr<ZQRViewRepositionPostDrawCallback> mPostDrawCallback;
    bool mPostDrawCallbackAdded = false;
    std::string mFocusedLayer;
    bool mFocusedUnderground = false;
};
