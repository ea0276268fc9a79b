#pragma once
#include "foundation/QxReferenced.h"
#include "sdk/framework/ZQRComponent.h"

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ZQRComponentRegistry;
class ZQREAGLView;
class ZQRExploreSignal;
class ZQRMapLoadedSignal;
class ZQRParametersLoadedSignal;
class ZQRPositionUtils;
class ZQRPositionUtilsReadySignal;
class ZQRSpatialConfig;
class ZQRVenueLayout;

namespace QxApplication {
class QxIApplication;
}
namespace QxEngine {
class QxIEngine;
class QxSpatial;
} // namespace QxEngine

// Shows and hides the buildings' models (the engine spatials whose "ID" attribute is the building's
// identifier) for every explore: in the global view every model shows; in the floor view the models of the
// focused building and of the buildings of the focused floor's connected floors are hidden, so that their
// stacked floors (the layer manager) can be seen, while other buildings keep theirs. Any other view mode
// hides every model.
//
// A model hidden by an animated explore rises by 1000 m in 1 s, then disappears (ZQRSpatialHideCallback); a
// hide asked for while that rise runs leaves it alone, a show stops it (even one not begun yet, started in the
// same instant) and puts the model back at once.
// Showing never animates. Each building's models are looked up once, on the first explore that concerns
// it, and kept (an empty answer too) while the manager lives.
//
// An explore while the engine view is off screen (in no window) changes nothing. Main thread only: handlers,
// engine calls and the engine's animation callbacks.
class ZQRBuildingManager : public ZQRComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRBuildingManager";
    // Seconds of a model's rise before it disappears.
    static constexpr float mscHideDuration = 1.0f;
    // The query attribute that names a building's models.
    static constexpr const char* mscIdAttribute = "ID";

    // Calls load().
    ZQRBuildingManager(ZQRMapView* mapView, const nlohmann::json& element);
    // Unbinds the rise animations of the buildings last configured.
    ~ZQRBuildingManager() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    // No explore applied yet: no configurations.
    void load();

    void handleMapLoaded(const ZQRMapLoadedSignal& signal);
    void handleParametersLoaded(const ZQRParametersLoadedSignal& signal);
    void handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal);
    void handleExplore(const ZQRExploreSignal& signal);

    // One configuration per building, in venue order, for the incoming explore; empty without venue or
    // explore.
    std::vector<std::shared_ptr<ZQRSpatialConfig>> getSpatialConfigs() const;
    void applySpatialConfigs();
    void applySpatial(const std::list<QxEngine::QxRefPtr<QxEngine::QxSpatial>>& spatials,
                      const ZQRSpatialConfig& config);
    // The building's models, from the engine on the first call for the building and from the store after
    // that; always true.
    bool fetchAndStoreSpatials(const std::string& buildingId,
                               std::list<QxEngine::QxRefPtr<QxEngine::QxSpatial>>& result);
    // Metres above its place where a hidden model waits.
    static double getFarAwaySpatialAltitude() { return 1000.0; }

    void updateIncomingSceneViewContext(std::shared_ptr<const ZQRExploreSignal> explore)
    {
        mIncomingSceneViewContext = std::move(explore);
    }

    const std::map<std::string, std::list<QxEngine::QxRefPtr<QxEngine::QxSpatial>>>& getMSpatialLists() const
    {
        return mSpatialLists;
    }
    // Null once the parameters loader is gone.
    std::shared_ptr<ZQRVenueLayout> getMVenueLayout() const { return mVenueLayout.lock(); }
    void setMVenueLayout(const std::shared_ptr<ZQRVenueLayout>& layout) { mVenueLayout = layout; }
    // Owned by the engine view.
    QxApplication::QxIApplication* getMQxApplication() const { return mQxApplication; }
    const std::shared_ptr<ZQREAGLView>& getMQxEAGLView() const { return mQxEAGLView; }
    std::shared_ptr<ZQRPositionUtils> getMPositionUtils() const { return mPositionUtils.lock(); }
    void setMPositionUtils(const std::shared_ptr<ZQRPositionUtils>& utils) { mPositionUtils = utils; }
    const std::shared_ptr<const ZQRExploreSignal>& getMIncomingSceneViewContext() const
    {
        return mIncomingSceneViewContext;
    }
    const std::vector<std::shared_ptr<ZQRSpatialConfig>>& getMSpatialConfigs() const { return mSpatialConfigs; }

private:
    QxEngine::QxIEngine* getEngine() const;

    std::map<std::string, std::list<QxEngine::QxRefPtr<QxEngine::QxSpatial>>> mSpatialLists;
    std::weak_ptr<ZQRVenueLayout> mVenueLayout;
    QxApplication::QxIApplication* mQxApplication = nullptr;
    std::shared_ptr<ZQREAGLView> mQxEAGLView;
    std::weak_ptr<ZQRPositionUtils> mPositionUtils;
    std::shared_ptr<const ZQRExploreSignal> mIncomingSceneViewContext;
    std::vector<std::shared_ptr<ZQRSpatialConfig>> mSpatialConfigs;
};
