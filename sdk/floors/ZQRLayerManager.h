#pragma once
#include "camera/ZQRViewMode.h"
#include "foundation/QxPosition.h"
#include "foundation/QxReferenced.h"
#include "sdk/framework/ZQRComponent.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class ZQRComponentRegistry;
class ZQRDatasetSelectedSignal;
class ZQREAGLView;
class ZQRExploreSignal;
class ZQRLayerConfig;
class ZQRMapLoadedSignal;
class ZQRParametersLoadedSignal;
class ZQRPositionUtils;
class ZQRPositionUtilsReadySignal;
class ZQRSceneContext;
class ZQRVenueLayout;

namespace QxApplication {
class QxIApplication;
}
namespace QxEngine {
class QxIEngine;
class QxLayer;
} // namespace QxEngine

// Shows the venue's floors for every explore: which engine layers are visible, how a building's floors stack
// under the focused floor, which layers show the objects placed on them, their level-of-detail and load
// factors, and whether the change slides and fades (0.6 s) or happens at once.
//
// The focused floor always stands at offset 0; the floors of the shown buildings (the focused one and those
// of its connected floors) that lie below it stack underneath by their stack heights, without their placed
// objects; floors above the reference floor are lifted out of sight ("far away": half the camera's
// altitude), basements that are not shown are lowered as far; floors of other buildings stay hidden, their
// models standing for them (the building manager). The global layer follows the focused floor down, and is
// hidden while a basement is shown. In the global view every floor is hidden far away and the global layer
// stands at 0.
//
// Layers animate only for a move between floors of one building in floor view, with an animated explore;
// a fade-out hides its layer when it ends (ZQRSpatialHideCallback). Every change to a layer first stops
// the animation bound to it, begun or not, so a layer shown again during its fade-out, or in the same instant
// as the change that hid it, ends up visible.
//
// An explore while the engine view is off screen (in no window) changes nothing and is forgotten. The layers'
// factors are those they had when the dataset was selected. Main thread only: handlers, engine calls and
// the engine's animation callbacks.
class ZQRLayerManager : public ZQRComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRLayerManager";
    // Seconds of a slide and fade between floors.
    static constexpr float mscAnimationDuration = 0.6f;
    // Seconds of the animation that sets a layer's opacity without a visible change.
    static constexpr float mscAlphaSetDuration = 0.001f;
    // Metres, and opacity from 0 to 1: changes at or below it do not animate.
    static constexpr double mscChangeThreshold = 0.001;

    // Calls load().
    ZQRLayerManager(ZQRMapView* mapView, const nlohmann::json& element);
    // Unbinds the animations of the layers last configured.
    ~ZQRLayerManager() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    // No explore applied yet: unknown view mode, no configurations.
    void load();

    void handleMapLoaded(const ZQRMapLoadedSignal& signal);
    void handleParametersLoaded(const ZQRParametersLoadedSignal& signal);
    void handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal);
    void handleDatasetSelected(const ZQRDatasetSelectedSignal& signal);
    void handleExplore(const ZQRExploreSignal& signal);

    // Keeps every engine layer's level-of-detail factor under its name.
    void fetchAndStoreLayerLODFactors();
    // One configuration for the global layer (when the venue names one), then one per floor, buildings in
    // venue order and floors highest first, for the incoming explore; empty without venue or explore.
    std::vector<std::shared_ptr<ZQRLayerConfig>> getLayerConfigs();
    // Each configuration to the engine layer of its name; those without a name or a layer are skipped.
    void applyLayerConfigs();
    void applyLayer(const QxEngine::QxRefPtr<QxEngine::QxLayer>& layer, const ZQRLayerConfig& config,
                    bool animated);
    // Sets the layer's opacity through an animation too short to see, bound under `animationName`.
    void setLayer(const QxEngine::QxRefPtr<QxEngine::QxLayer>& layer, const std::string& animationName,
                  float alpha);
    // Whether the incoming explore moves between floors of the building already shown in floor view.
    bool animateVisibleLayers() const;
    // Metres: half the camera's altitude in the scene, read anew at each call; 0 without a camera.
    virtual double getFarAwayLayerAltitude() const;

    void updateIncomingSceneViewContext(std::shared_ptr<const ZQRExploreSignal> explore)
    {
        mIncomingSceneViewContext = std::move(explore);
    }
    void updateCurrentSceneViewContext(std::shared_ptr<const ZQRSceneContext> scene, ZQRViewMode viewMode);

    const std::map<std::string, float>& getMLayerLodFactors() const { return mLayerLodFactors; }
    void setMLayerLodFactors(std::map<std::string, float> factors) { mLayerLodFactors = std::move(factors); }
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
    const std::shared_ptr<const ZQRSceneContext>& getMCurrentScene() const { return mCurrentScene; }
    ZQRViewMode getMCurrentMode() const { return mCurrentMode; }
    const std::vector<std::shared_ptr<ZQRLayerConfig>>& getMLayerConfigs() const { return mLayerConfigs; }

private:
    QxEngine::QxIEngine* getEngine() const;
    // An offset of `metres` as a scene position; the zero position without position utilities.
    QxEngine::QxPosition offset(double metres) const;

    std::map<std::string, float> mLayerLodFactors;
    std::weak_ptr<ZQRVenueLayout> mVenueLayout;
    QxApplication::QxIApplication* mQxApplication = nullptr;
    std::shared_ptr<ZQREAGLView> mQxEAGLView;
    std::weak_ptr<ZQRPositionUtils> mPositionUtils;
    std::shared_ptr<const ZQRExploreSignal> mIncomingSceneViewContext;
    std::shared_ptr<const ZQRSceneContext> mCurrentScene;
    ZQRViewMode mCurrentMode = ZQRViewMode::eUnknown;
    std::vector<std::shared_ptr<ZQRLayerConfig>> mLayerConfigs;
    // Every layer configured so far, by name: what the destructor unbinds the animations from.
    std::map<std::string, QxEngine::QxRefPtr<QxEngine::QxLayer>> mConfiguredLayers;
};
