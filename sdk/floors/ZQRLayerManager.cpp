/*
 * Turns an explore signal into target records for the global layer and the floors, and carries
 * them out on the engine. Earlier signals supply the application and view, the venue, the position
 * utilities and the layers' factors. handleExplore then stores the incoming signal, builds the
 * records in getLayerConfigs, applies them through applyLayer, and only afterwards remembers the
 * scene and mode as current, because the choice to animate compares the incoming scene with the
 * one applied before.
 */
#include "sdk/floors/ZQRLayerManager.h"

#include "animation/QxAnimationChannels.h"
#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "archive/QxInstanceFactory.h"
#include "camera/QxAnimation.h"
#include "camera/QxAnimationDescriptor.h"
#include "camera/QxFloatInterpolationFunctorDescriptor.h"
#include "camera/QxVectorInterpolationFunctorDescriptor.h"
#include "camera/ZQRSceneContext.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxICamera.h"
#include "scene/QxLayerManager.h"
#include "sdk/camera/ZQRExploreSignal.h"
#include "sdk/floors/ZQRLayerConfig.h"
#include "sdk/floors/ZQRSpatialHideCallback.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/loading/ZQRDatasetSelectedSignal.h"
#include "sdk/loading/ZQREAGLView.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/places/ZQRBuilding.h"
#include "sdk/places/ZQRFloor.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRPositionUtilsReadySignal.h"

#include <algorithm>
#include <cmath>

namespace {

// Compares the shared pointers, not what they point to: a floor or building is found only if the
// venue hands out the very same object in both lists, not an equal copy.
template <class T> bool contains(const std::vector<std::shared_ptr<T>>& list, const std::shared_ptr<T>& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

} // namespace

ZQRLayerManager::ZQRLayerManager(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{
    load();
}

ZQRLayerManager::~ZQRLayerManager()
{
    // A running slide or fade would otherwise go on driving a layer nothing manages any more; and a fade-out's
    // callback holds its layer, which holds the animation: unbinding breaks that cycle. The layers are taken
    // from the handles kept when they were configured, since the engine may have unloaded its layers by now.
    for (const std::shared_ptr<ZQRLayerConfig>& config : mLayerConfigs) {
        if (!config->getMId())
            continue;
        const auto layer = mConfiguredLayers.find(*config->getMId());
        if (layer == mConfiguredLayers.end() || !layer->second)
            continue;
        // Binding a null animation under the layer's own name replaces whatever applyLayer or
        // setLayer bound there, since both use that name.
        QxEngine::QxRefPtr<QxEngine::QxAnimation> none;
        layer->second->setAnimation(*config->getMId(), none);
    }
    mConfiguredLayers.clear();
    mQxEAGLView.reset();
}

void ZQRLayerManager::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRLayerManager>()
        .handles(&ZQRLayerManager::handleMapLoaded)
        .handles(&ZQRLayerManager::handleParametersLoaded)
        .handles(&ZQRLayerManager::handlePositionUtilsReady)
        .handles(&ZQRLayerManager::handleDatasetSelected)
        .handles(&ZQRLayerManager::handleExplore);
}

void ZQRLayerManager::load()
{
    // With the mode unknown, animateVisibleLayers returns false, so the next explore is applied at
    // once even if mCurrentScene still holds a scene of the same building.
    mCurrentMode = ZQRViewMode::eUnknown;
    mLayerConfigs.clear();
}

void ZQRLayerManager::handleMapLoaded(const ZQRMapLoadedSignal& signal)
{
    mQxApplication = signal.getMQxApplication();
    mQxEAGLView = signal.getMQxEAGLView();
}

void ZQRLayerManager::handleParametersLoaded(const ZQRParametersLoadedSignal& signal)
{
    mVenueLayout = signal.getMVenueLayout();
}

void ZQRLayerManager::handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal)
{
    mPositionUtils = signal.getMPositionUtils();
}

void ZQRLayerManager::handleDatasetSelected(const ZQRDatasetSelectedSignal&)
{
    fetchAndStoreLayerLODFactors();
}

void ZQRLayerManager::handleExplore(const ZQRExploreSignal& signal)
{
    // Returning before anything is stored leaves mCurrentScene and mCurrentMode at the last
    // applied explore, so the next one is compared with that and not with the one dropped here.
    if (!mQxEAGLView || !mQxEAGLView->getWindow())
        return;
    updateIncomingSceneViewContext(std::static_pointer_cast<const ZQRExploreSignal>(signal.shared_from_this()));
    mLayerConfigs = getLayerConfigs();
    applyLayerConfigs();
    // Has to come last: animateVisibleLayers, called while the configurations are built, needs the
    // previous scene and mode. Updated earlier, a jump to another building would compare the new
    // scene with itself and animate.
    updateCurrentSceneViewContext(signal.getMScene(), signal.getMViewMode());
}

void ZQRLayerManager::updateCurrentSceneViewContext(std::shared_ptr<const ZQRSceneContext> scene,
                                                    ZQRViewMode viewMode)
{
    mCurrentScene = scene ? scene->copy() : nullptr;
    mCurrentMode = viewMode;
}

void ZQRLayerManager::fetchAndStoreLayerLODFactors()
{
    QxEngine::QxIEngine* engine = getEngine();
    QxEngine::QxLayerManager* layers = engine ? engine->getLayerManager() : nullptr;
    if (!layers)
        return;
    // Must run before explores change the layers: applyLayer writes this same engine factor and
    // sets it to 0 for hidden floors, and read afterwards that 0 would be kept as the layer's
    // factor. Of layers sharing a name, the last one read wins.
    for (const QxEngine::QxRefPtr<QxEngine::QxLayer>& layer : layers->editLayers())
        if (layer)
            mLayerLodFactors[layer->getName()] = layer->getLODFactor();
}

bool ZQRLayerManager::animateVisibleLayers() const
{
    // Going from one floor to another of the same building animates; arriving from the global
    // view, from another building or going outside does not. mCurrentMode and mCurrentScene still
    // describe the last applied explore here.
    if (mCurrentMode != ZQRViewMode::eFloor || !mIncomingSceneViewContext)
        return false;
    const std::shared_ptr<const ZQRSceneContext>& incoming = mIncomingSceneViewContext->getMScene();
    return incoming && !incoming->isOutside() && mCurrentScene &&
           incoming->getBuildingID() == mCurrentScene->getBuildingID();
}

double ZQRLayerManager::getFarAwayLayerAltitude() const
{
    QxEngine::QxIEngine* engine = getEngine();
    QxEngine::QxICamera* camera = engine ? engine->getLayoutManager() : nullptr;
    // With the camera at 600 m the result is 300 m, so explores made from different altitudes move
    // the far-away floors to different heights.
    return camera ? 0.5 * camera->getPosition().mZOrAltitude : 0.0;
}

QxEngine::QxPosition ZQRLayerManager::offset(double metres) const
{
    const std::shared_ptr<ZQRPositionUtils> utils = mPositionUtils.lock();
    return utils ? utils->newPositionInSceneLon(0.0, 0.0, metres) : QxEngine::QxPosition();
}

std::vector<std::shared_ptr<ZQRLayerConfig>> ZQRLayerManager::getLayerConfigs()
{
    std::vector<std::shared_ptr<ZQRLayerConfig>> configs;
    const std::shared_ptr<ZQRVenueLayout> venue = mVenueLayout.lock();
    // An empty list makes applyLayerConfigs touch no layer, so the engine keeps its previous
    // state.
    if (!venue || !mIncomingSceneViewContext)
        return configs;
    const ZQRViewMode mode = mIncomingSceneViewContext->getMViewMode();
    const std::shared_ptr<const ZQRSceneContext>& scene = mIncomingSceneViewContext->getMScene();

    std::shared_ptr<ZQRBuilding> focusedBuilding;
    std::shared_ptr<ZQRFloor> focusedFloor;
    if (scene && scene->getBuildingID())
        focusedBuilding = venue->getBuildingWithId(*scene->getBuildingID());
    if (focusedBuilding && scene->getFloorID())
        focusedFloor = focusedBuilding->getFloorWithId(*scene->getFloorID());
    const std::vector<std::shared_ptr<ZQRFloor>> shownFloors = venue->getFocusedAndConnectedFloors(focusedFloor);
    const std::vector<std::shared_ptr<ZQRBuilding>> shownBuildings =
        venue->getFocusedAndConnectedBuildings(focusedBuilding, focusedFloor);
    const bool animate = animateVisibleLayers();
    // Stacked offsets are relative to this height, which puts the focused floor at 0: with stack
    // heights 0, 4 and 8 and the floor at 8 focused, the offsets are -8, -4 and 0. Without a
    // focused floor, each floor's offset is its own stack height.
    const double focusedHeight = focusedFloor ? focusedFloor->getMStackHeight() : 0.0;

    if (venue->isGlobalModeAvailable()) {
        const std::string& name = venue->getMGlobalLayerName();
        auto config = std::make_shared<ZQRLayerConfig>();
        config->setMId(name);
        config->setMVisible(true);
        config->setMHostedVisible(true);
        config->setMAnimated(animate);
        // For a layer whose factor was not stored, operator[] adds an entry of 0 and the layer
        // gets that.
        config->setMLodFactor(mLayerLodFactors[name]);
        if (mode == ZQRViewMode::eGlobal) {
            config->setMPosition(offset(0.0));
        } else if (mode == ZQRViewMode::eFloor) {
            config->setMPosition(offset(-focusedHeight));
            const bool basementShown = std::any_of(shownFloors.begin(), shownFloors.end(),
                                                   [](const auto& floor) { return floor->getMLevelIndex() < 0; });
            // One shown floor below level 0 is enough, even a connected one in another building.
            // This overrides the visible state and the lowered position set above, so it has to
            // follow them.
            if (basementShown) {
                config->setMPosition(offset(getFarAwayLayerAltitude()));
                config->setMVisible(false);
                config->setMHostedVisible(false);
                config->setMLodFactor(0.0);
            }
        }
        configs.push_back(config);
    }

    for (const std::shared_ptr<ZQRBuilding>& building : venue->getMBuildings()) {
        const bool buildingShown = contains(shownBuildings, building);
        // The first shown floor of this building: the focused floor, or a connected building's connected floor.
        std::shared_ptr<ZQRFloor> reference;
        for (const std::shared_ptr<ZQRFloor>& floor : shownFloors)
            if (contains(building->getMFloors(), floor)) {
                reference = floor;
                break;
            }
        // Level 0 stands in when the building has no shown floor, so a shown building without one
        // still displays its level 0 and nothing above it.
        const int64_t referenceLevel = reference ? reference->getMLevelIndex() : 0;

        for (const std::shared_ptr<ZQRFloor>& floor : building->getMFloors()) {
            auto config = std::make_shared<ZQRLayerConfig>();
            config->setMId(floor->getMLayer());
            configs.push_back(config);
            const double stacked = floor->getMStackHeight() - focusedHeight;
            if (mode == ZQRViewMode::eGlobal) {
                config->setMPosition(offset(getFarAwayLayerAltitude()));
            } else if (mode == ZQRViewMode::eFloor && !buildingShown) {
                config->setMPosition(offset(stacked));
            } else if (mode == ZQRViewMode::eFloor) {
                config->setMAnimated(animate);
                const int64_t level = floor->getMLevelIndex();
                // The order of these tests matters. With levels -1 to 3 and only level 2 shown, 2
                // gets its placed objects and stored factor, 0 and 1 are visible underneath with
                // factor 0, 3 is lifted and -1 lowered. A shown basement must be caught here,
                // since by level alone it would be lowered too.
                if (contains(shownFloors, floor)) {
                    config->setMPosition(offset(stacked));
                    config->setMVisible(true);
                    config->setMHostedVisible(true);
                    config->setMLodFactor(floor->getMLayer() ? mLayerLodFactors[*floor->getMLayer()] : 0.0);
                } else if (level <= referenceLevel && level >= 0) {
                    config->setMPosition(offset(stacked));
                    config->setMVisible(true);
                } else if (level > referenceLevel) {
                    config->setMPosition(offset(getFarAwayLayerAltitude()));
                } else {
                    config->setMPosition(offset(-getFarAwayLayerAltitude()));
                }
            }
        }
    }
    return configs;
}

void ZQRLayerManager::applyLayerConfigs()
{
    QxEngine::QxIEngine* engine = getEngine();
    QxEngine::QxLayerManager* layers = engine ? engine->getLayerManager() : nullptr;
    if (!layers || !mIncomingSceneViewContext)
        return;
    const bool animated = mIncomingSceneViewContext->getMAnimated();
    for (const std::shared_ptr<ZQRLayerConfig>& config : mLayerConfigs) {
        if (!config->getMId())
            continue;
        if (QxEngine::QxRefPtr<QxEngine::QxLayer> layer = layers->editLayer(*config->getMId())) {
            mConfiguredLayers[*config->getMId()] = layer;
            applyLayer(layer, *config, animated);
        }
    }
}

void ZQRLayerManager::applyLayer(const QxEngine::QxRefPtr<QxEngine::QxLayer>& layer, const ZQRLayerConfig& config,
                                 bool animated)
{
    const std::string& name = layer->getName();
    // Position and opacity are read before the running animation is stopped, and serve as the
    // start values of the next slide and fade.
    const QxEngine::QxPosition current = layer->getPosition();
    const QxEngine::QxPosition target = config.getMPosition();
    const std::shared_ptr<ZQRPositionUtils> utils = mPositionUtils.lock();
    const double distance = utils ? utils->computeDistanceFromA(current, target) : 0.0;
    const float currentAlpha = layer->getAnimationChannelValue(QxEngine::QxAnimationChannels::mscAlpha).mFloats[0];
    const float targetAlpha = config.getMVisible() ? 1.0f : 0.0f;
    const double alphaChange = std::fabs(double(targetAlpha) - double(currentAlpha));
    // An opacity of 0.9995 against a target of 1 differs by 0.0005, which counts as no change, so
    // neither a fade nor setLayer runs for it.
    const bool moves = distance > mscChangeThreshold;
    const bool fades = alphaChange > mscChangeThreshold;

    // Stopped whether or not the engine counts it as playing: one started in this same instant of the engine's
    // clock (the map's first global view and an explore right after it) has not begun yet, and would still
    // land its opacity, position or hide on the layer after this change.
    if (QxEngine::QxRefPtr<QxEngine::QxAnimation> running = layer->editAnimation(name))
        running->stop();

    // The last condition excludes a layer that is hidden and stays hidden: it is moved at once
    // instead of sliding unseen.
    const bool animate =
        animated && config.getMAnimated() && (moves || fades) && (config.getMVisible() || layer->isVisible());

    // Set at once on both paths: a layer about to fade out loses its placed objects and drops to
    // factor 0 at the start of the fade, not at its end.
    layer->setLODFactor(float(config.getMLodFactor()));
    layer->setLoadFactor(float(config.getMLodFactor()));
    layer->setHostedVisible(config.getMHostedVisible());

    QxEngine::QxIEngine* engine = getEngine();
    QxEngine::QxInstanceFactory* factory = engine ? engine->getInstanceFactory() : nullptr;
    if (animate && factory) {
        QxEngine::QxRefPtr<QxEngine::QxAnimationDescriptor> descriptor = QxEngine::QxAnimationDescriptor::create();
        descriptor->mDuration = mscAnimationDuration;
        // Only a channel that changes gets a functor: a floor passing from focused to underneath
        // may slide from 0 to -4 with its opacity untouched.
        if (moves) {
            QxEngine::QxRefPtr<QxEngine::QxVectorInterpolationFunctorDescriptor> slide =
                QxEngine::QxVectorInterpolationFunctorDescriptor::create();
            slide->mStartPosition = current;
            slide->mEndPosition = target;
            slide->mSmooth = true;
            descriptor->mFunctors[QxEngine::QxAnimationChannels::mscPositionChannel] = slide;
        }
        if (fades) {
            QxEngine::QxRefPtr<QxEngine::QxFloatInterpolationFunctorDescriptor> fade =
                QxEngine::QxFloatInterpolationFunctorDescriptor::create();
            fade->mStartValue = currentAlpha;
            fade->mEndValue = targetAlpha;
            fade->mStartTime = 0.0f;
            fade->mEndTime = mscAnimationDuration;
            descriptor->mFunctors[QxEngine::QxAnimationChannels::mscAlphaChannel] = fade;
        }
        // A layer coming in must be visible first, or its opacity would rise unseen; one going out
        // stays visible until the callback runs, since hiding it now would cut the animation
        // short.
        if (config.getMVisible())
            layer->setVisible(true);
        else
            descriptor->mCallback = new ZQRSpatialHideCallback(layer);
        QxEngine::QxRefPtr<QxEngine::QxAnimation> animation = factory->instantiate(descriptor);
        // Bound under the layer's name, the key editAnimation looks up above, which is how the
        // next change finds and stops this animation.
        layer->setAnimation(name, animation);
        if (animation)
            animation->start(0.0f, -1.0f, -1.0f, -1.0f);
        return;
    }

    layer->setPosition(target, true);
    layer->setVisible(config.getMVisible());
    // A fade stopped midway can leave the opacity at, say, 0.4. Bringing it to the target here
    // keeps a layer shown at once from staying half transparent, and a later fade-in from starting
    // at 0.4.
    if (fades)
        setLayer(layer, name, targetAlpha);
}

void ZQRLayerManager::setLayer(const QxEngine::QxRefPtr<QxEngine::QxLayer>& layer,
                               const std::string& animationName, float alpha)
{
    QxEngine::QxIEngine* engine = getEngine();
    QxEngine::QxInstanceFactory* factory = engine ? engine->getInstanceFactory() : nullptr;
    if (!factory)
        return;
    QxEngine::QxRefPtr<QxEngine::QxAnimationDescriptor> descriptor = QxEngine::QxAnimationDescriptor::create();
    descriptor->mDuration = mscAlphaSetDuration;
    QxEngine::QxRefPtr<QxEngine::QxFloatInterpolationFunctorDescriptor> fade =
        QxEngine::QxFloatInterpolationFunctorDescriptor::create();
    // Start and end are equal, so the channel holds this one value for the whole duration.
    fade->mStartValue = alpha;
    fade->mEndValue = alpha;
    fade->mStartTime = 0.0f;
    fade->mEndTime = mscAlphaSetDuration;
    descriptor->mFunctors[QxEngine::QxAnimationChannels::mscAlphaChannel] = fade;
    QxEngine::QxRefPtr<QxEngine::QxAnimation> animation = factory->instantiate(descriptor);
    layer->setAnimation(animationName, animation);
    if (animation)
        animation->start(0.0f, -1.0f, -1.0f, -1.0f);
}

QxEngine::QxIEngine* ZQRLayerManager::getEngine() const
{
    // Null until handleMapLoaded has supplied an application, or when that has no engine, so
    // callers test the result before using it.
    return mQxApplication ? mQxApplication->getEngine() : nullptr;
}
