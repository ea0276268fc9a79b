/*
 * Turns each explore into a wanted visibility per building and brings the building's engine models
 * to it. The loading signals only store what is needed later; handleExplore then runs the whole
 * path, keeping the signal, deriving the configurations and applying them model by model. That
 * order matters, because getSpatialConfigs and applySpatial both read the stored explore. The
 * building's identifier ties the steps together: it is the value queried for, the key of the model
 * store and the name under which a model's rise animation is set and found again.
 */
#include "sdk/floors/ZQRBuildingManager.h"

#include "animation/QxAnimationChannels.h"
#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "archive/QxInstanceFactory.h"
#include "camera/QxAnimation.h"
#include "camera/QxAnimationDescriptor.h"
#include "camera/QxVectorInterpolationFunctorDescriptor.h"
#include "camera/ZQRSceneContext.h"
#include "objects/QxIGeometry.h"
#include "scene/QxEngineSpatial.h"
#include "scene/QxQuery.h"
#include "sdk/camera/ZQRExploreSignal.h"
#include "sdk/floors/ZQRSpatialConfig.h"
#include "sdk/floors/ZQRSpatialHideCallback.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/loading/ZQREAGLView.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/places/ZQRBuilding.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRPositionUtilsReadySignal.h"

#include <algorithm>

ZQRBuildingManager::ZQRBuildingManager(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{
    load();
}

ZQRBuildingManager::~ZQRBuildingManager()
{
    // A running rise would otherwise go on driving a model nothing manages any more.
    for (const std::shared_ptr<ZQRSpatialConfig>& config : mSpatialConfigs) {
        // The identifier names both the models and their animation, so without one there is
        // nothing to unbind.
        if (!config->getMId())
            continue;
        std::list<QxEngine::QxRefPtr<QxEngine::QxSpatial>> spatials;
        // applySpatialConfigs has already asked for the same buildings, so this is normally
        // answered from the store without a new query.
        fetchAndStoreSpatials(*config->getMId(), spatials);
        for (const QxEngine::QxRefPtr<QxEngine::QxSpatial>& spatial : spatials) {
            QxEngine::QxRefPtr<QxEngine::QxAnimation> none;
            spatial->setAnimation(*config->getMId(), none);
        }
    }
    // Let go only after the loop: the application is a raw pointer owned by the engine view, and
    // the lookups above may go through it.
    mQxEAGLView.reset();
}

void ZQRBuildingManager::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRBuildingManager>()
        .handles(&ZQRBuildingManager::handleMapLoaded)
        .handles(&ZQRBuildingManager::handleParametersLoaded)
        .handles(&ZQRBuildingManager::handlePositionUtilsReady)
        .handles(&ZQRBuildingManager::handleExplore);
}

void ZQRBuildingManager::load()
{
    // Clears the configurations only; mSpatialLists is left as it is.
    mSpatialConfigs.clear();
}

void ZQRBuildingManager::handleMapLoaded(const ZQRMapLoadedSignal& signal)
{
    mQxApplication = signal.getMQxApplication();
    // Keeping the view shared also keeps the raw application pointer stored above usable, since
    // the view owns the application.
    mQxEAGLView = signal.getMQxEAGLView();
}

void ZQRBuildingManager::handleParametersLoaded(const ZQRParametersLoadedSignal& signal)
{
    // Held weakly, so getSpatialConfigs locks it anew for each explore and returns an empty list
    // once the layout is gone.
    mVenueLayout = signal.getMVenueLayout();
}

void ZQRBuildingManager::handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal)
{
    mPositionUtils = signal.getMPositionUtils();
}

void ZQRBuildingManager::handleExplore(const ZQRExploreSignal& signal)
{
    // Returns before the signal is stored, so the previous explore and its configurations stay
    // current. The view is also null until the map has loaded.
    if (!mQxEAGLView || !mQxEAGLView->getWindow())
        return;
    // Shares ownership of the signal, which must therefore already be held by a shared pointer. It
    // is stored first because the next two calls read it.
    updateIncomingSceneViewContext(std::static_pointer_cast<const ZQRExploreSignal>(signal.shared_from_this()));
    mSpatialConfigs = getSpatialConfigs();
    applySpatialConfigs();
}

std::vector<std::shared_ptr<ZQRSpatialConfig>> ZQRBuildingManager::getSpatialConfigs() const
{
    std::vector<std::shared_ptr<ZQRSpatialConfig>> configs;
    const std::shared_ptr<ZQRVenueLayout> venue = mVenueLayout.lock();
    if (!venue || !mIncomingSceneViewContext)
        return configs;
    const ZQRViewMode mode = mIncomingSceneViewContext->getMViewMode();
    const std::shared_ptr<const ZQRSceneContext>& scene = mIncomingSceneViewContext->getMScene();
    std::shared_ptr<ZQRBuilding> focusedBuilding;
    std::shared_ptr<ZQRFloor> focusedFloor;
    if (scene && scene->getBuildingID())
        focusedBuilding = venue->getBuildingWithId(*scene->getBuildingID());
    // focusedBuilding can only be set when scene is not null, so scene needs no check of its own
    // here.
    if (focusedBuilding && scene->getFloorID())
        focusedFloor = focusedBuilding->getFloorWithId(*scene->getFloorID());
    // Asked even when nothing is focused; building and floor are then passed as null.
    const std::vector<std::shared_ptr<ZQRBuilding>> shown =
        venue->getFocusedAndConnectedBuildings(focusedBuilding, focusedFloor);

    for (const std::shared_ptr<ZQRBuilding>& building : venue->getMBuildings()) {
        auto config = std::make_shared<ZQRSpatialConfig>();
        config->setMId(building->getMId());
        // Compares pointers, not identifiers: the list must hold the venue layout's own building
        // objects for a match.
        const bool isShown = std::find(shown.begin(), shown.end(), building) != shown.end();
        // A building in `shown` has its floors on view, so its model is the one to hide. With
        // buildings A, B and C and A and B in the list, the floor view gives false, false, true;
        // the global view gives true for all three, and another mode false for all three.
        config->setMVisible(mode == ZQRViewMode::eGlobal || (mode == ZQRViewMode::eFloor && !isShown));
        configs.push_back(config);
    }
    return configs;
}

void ZQRBuildingManager::applySpatialConfigs()
{
    for (const std::shared_ptr<ZQRSpatialConfig>& config : mSpatialConfigs) {
        if (!config->getMId())
            continue;
        std::list<QxEngine::QxRefPtr<QxEngine::QxSpatial>> spatials;
        fetchAndStoreSpatials(*config->getMId(), spatials);
        // The list is empty while there is no engine or when the query found no model. The next
        // explore asks the engine again in the first case, but not in the second.
        if (!spatials.empty())
            applySpatial(spatials, *config);
    }
}

bool ZQRBuildingManager::fetchAndStoreSpatials(const std::string& buildingId,
                                               std::list<QxEngine::QxRefPtr<QxEngine::QxSpatial>>& result)
{
    if (const auto stored = mSpatialLists.find(buildingId); stored != mSpatialLists.end()) {
        // Copies the list, not the models: its entries refer to the same spatials as the store's.
        result = stored->second;
        return true;
    }
    // Without an engine nothing is stored: the models are looked for once one exists.
    QxEngine::QxIEngine* engine = getEngine();
    if (!engine) {
        result.clear();
        return true;
    }
    QxEngine::QxQuery query;
    query.where(mscIdAttribute, QxEngine::QxQuery::eEqual, buildingId);
    result = engine->query(query);
    // The building's pin is a point named after the building too; it is the building overlay's to place and
    // show, and moving it as a model would put it at the origin. Only the models are the building's.
    result.remove_if([](const QxEngine::QxRefPtr<QxEngine::QxSpatial>& spatial) { return spatial->asPoint(); });
    // Stored after the points are taken out, so later answers from the store need no filtering.
    mSpatialLists[buildingId] = result;
    return true;
}

// Decides for each model separately whether to leave it, let it rise or switch it at once, since
// models of one building may be in different states.
void ZQRBuildingManager::applySpatial(const std::list<QxEngine::QxRefPtr<QxEngine::QxSpatial>>& spatials,
                                      const ZQRSpatialConfig& config)
{
    if (!config.getMId())
        return;
    const std::string& name = *config.getMId();
    const bool visible = config.getMVisible();
    const bool animate = mIncomingSceneViewContext && mIncomingSceneViewContext->getMAnimated() && !visible;
    const std::shared_ptr<ZQRPositionUtils> utils = mPositionUtils.lock();
    QxEngine::QxIEngine* engine = getEngine();
    // Without a factory no animation can be made, and a hide that should have been animated is
    // done at once at the end of the loop.
    QxEngine::QxInstanceFactory* factory = engine ? engine->getInstanceFactory() : nullptr;

    for (const QxEngine::QxRefPtr<QxEngine::QxSpatial>& spatial : spatials) {
        if (!spatial)
            continue;
        const QxEngine::QxRefPtr<QxEngine::QxAnimation> running = spatial->editAnimation(name);
        // Read before the stop below, because the choice that follows must still know that the
        // model was on its way up.
        const bool rising = running && running->isPlaying();
        // A show stops any rise, even one started in this same instant of the engine's clock, which the
        // engine does not count as playing yet but whose end would still hide the model.
        if (running && visible)
            running->stop();
        // A rising model still counts as visible until its callback hides it. Comparing visibility
        // alone would therefore skip a show and leave the model in mid-air, so the rise is tested
        // first.
        if (rising) {
            if (!visible)
                continue;
        } else if (spatial->isVisible() == visible) {
            // Already as wanted, so a repeated explore moves nothing and starts no second
            // animation.
            continue;
        }

        Qx3DModule::QxIGeometry* geometry = spatial->asGeometry();
        const QxEngine::QxPosition start = geometry ? geometry->getLocalPosition() : QxEngine::QxPosition();
        // A show aims at altitude 0.0 and a hide at 1000.0, with the other two arguments 0.0 in
        // both cases. Once the position utils are gone, both aim at a default position instead.
        const QxEngine::QxPosition target =
            utils ? utils->newPositionInSceneLon(0.0, 0.0, visible ? 0.0 : getFarAwaySpatialAltitude())
                  : QxEngine::QxPosition();

        if (animate && factory) {
            QxEngine::QxRefPtr<QxEngine::QxAnimationDescriptor> descriptor =
                QxEngine::QxAnimationDescriptor::create();
            descriptor->mDuration = mscHideDuration;
            QxEngine::QxRefPtr<QxEngine::QxVectorInterpolationFunctorDescriptor> rise =
                QxEngine::QxVectorInterpolationFunctorDescriptor::create();
            rise->mStartPosition = start;
            rise->mEndPosition = target;
            // The geometry's local offset is its node's own "position" target, the one getLocalPosition and
            // setLocalPosition use; the local animation node's channel finds no node on models read from
            // archives, so it would leave the model where it stands.
            descriptor->mFunctors[QxEngine::QxAnimationChannels::mscPositionChannel] = rise;
            descriptor->mCallback = new ZQRSpatialHideCallback(spatial);
            QxEngine::QxRefPtr<QxEngine::QxAnimation> animation = factory->instantiate(descriptor);
            spatial->setAnimation(name, animation);
            if (animation)
                animation->start(0.0f, -1.0f, -1.0f, -1.0f);
            // The model has to stay visible while it rises, so setVisible below is skipped and
            // hiding is left to the callback.
            continue;
        }
        // Reached by shows and by hides that are not animated. The position is set for such a hide
        // too, so the model waits at the same altitude as one that rose there, and a later show
        // brings it back down.
        spatial->setVisible(visible);
        if (geometry)
            geometry->setLocalPosition(target);
    }
}

QxEngine::QxIEngine* ZQRBuildingManager::getEngine() const
{
    // Null until the map has loaded, and also while the application has no engine; callers check
    // for it.
    return mQxApplication ? mQxApplication->getEngine() : nullptr;
}
