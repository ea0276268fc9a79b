/*
 * Makes an engine point for each building and keeps its layer and icon in step with the explores.
 * Three loading signals each store their part and then try to make the pins, so the attempt that
 * finds everything present succeeds whatever the order of arrival. Once ready, an explore walks
 * the pins, sets each one's layer and asks for the icons of those not hidden. Textures come back
 * through a callback that may run after the pins were replaced, so it finds its pin again by index
 * and point address.
 */
#include "sdk/floors/ZQRBuildingOverlay.h"

#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "archive/QxInstanceFactory.h"
#include "camera/ZQRSceneContext.h"
#include "foundation/QxPosition.h"
#include "objects/QxIconMarker.h"
#include "objects/QxIconMarkerDescriptor.h"
#include "objects/QxMarker.h"
#include "objects/QxPoint.h"
#include "objects/QxPointDescriptor.h"
#include "renderer/QxITexture.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxLayerManager.h"
#include "sdk/camera/ZQRExploreSignal.h"
#include "sdk/floors/ZQRBuildingMarker.h"
#include "sdk/floors/ZQRBuildingMarkerListener.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/loading/ZQRResourceManager.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/parameters/ZQRThemeUpdatedSignal.h"
#include "sdk/places/ZQRBuilding.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/places/ZQRPoi.h"
#include "sdk/places/ZQRPoiDao.h"
#include "sdk/places/ZQRVenueLayout.h"

namespace {

// A building's pin: drawn on top of the map, of constant size up to 200 m away, seen from 50 m to 700 m
// (fading in up to 100 m and out from 200 m), identified by the building.
QxEngine::QxRefPtr<Qx3DModule::QxPointDescriptor>
pinDescriptor(const std::string& buildingId, const QxEngine::QxPosition& position,
              const QxEngine::QxRefPtr<QxEngine::QxITexture>& icon)
{
    QxEngine::QxRefPtr<Qx3DModule::QxPointDescriptor> descriptor = Qx3DModule::QxPointDescriptor::create();
    descriptor->mPosition = position;
    descriptor->mGeometryConstantSizeDistance = 200.0f;
    // The four distances must ascend: at 75 m the pin is fading in, at 150 m it is fully visible,
    // at 450 m it is fading out and beyond 700 m it is gone.
    descriptor->mStartVisible = 50.0;
    descriptor->mFullyVisible = 100.0;
    descriptor->mStartInvisible = 200.0;
    descriptor->mFullyInvisible = 700.0;
    descriptor->mID = buildingId;
    descriptor->mDrawOnTop = true;
    descriptor->mZIndex = -1000;
    descriptor->mScale = 30.0f;
    QxEngine::QxRefPtr<Qx3DModule::QxIconMarkerDescriptor> marker = Qx3DModule::QxIconMarkerDescriptor::create();
    marker->mIcon = icon;
    // The only marker of the point, hence the one at index 0 that loadIcon's callback edits.
    descriptor->mMarkers.push_back(marker);
    return descriptor;
}

} // namespace

ZQRBuildingOverlay::ZQRBuildingOverlay(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{}

ZQRBuildingOverlay::~ZQRBuildingOverlay()
{
    // Done while the markers still hold both point and listener, which are needed to undo the
    // hosting and the registration.
    removeBuildingMarkers();
    mVenueLayout.reset();
    mPoiDao.reset();
    mQxApplication = nullptr;
}

void ZQRBuildingOverlay::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRBuildingOverlay>()
        .handles(&ZQRBuildingOverlay::handleMapLoaded)
        .handles(&ZQRBuildingOverlay::handleParametersLoaded)
        .handles(&ZQRBuildingOverlay::handlePlaceDataLoaded)
        .handles(&ZQRBuildingOverlay::handleThemeUpdated)
        .handles(&ZQRBuildingOverlay::handleExplore);
}

void ZQRBuildingOverlay::handleMapLoaded(const ZQRMapLoadedSignal& signal)
{
    mQxApplication = signal.getMQxApplication();
    createBuildingMarkersIfReadyAndSupported();
}

void ZQRBuildingOverlay::handleParametersLoaded(const ZQRParametersLoadedSignal& signal)
{
    mVenueLayout = signal.getMVenueLayout();
    // The cast gives null when the component is absent or of another type; the overlay then stays
    // unready until this signal comes again.
    mResourceManager = std::dynamic_pointer_cast<ZQRResourceManager>(getTopLevelComponent("resourceManager"));
    createBuildingMarkersIfReadyAndSupported();
}

void ZQRBuildingOverlay::handlePlaceDataLoaded(const ZQRPlaceDataLoadedSignal& signal)
{
    mPoiDao = signal.getMPoiDao();
    createBuildingMarkersIfReadyAndSupported();
}

void ZQRBuildingOverlay::handleThemeUpdated(const ZQRThemeUpdatedSignal&)
{
    // Until this has run loadIcon returns early, so pins can already be in the global layer while
    // still carrying the texture they were made with.
    mThemeLoader = std::dynamic_pointer_cast<ZQRThemeLoader>(getTopLevelComponent("themeLoader"));
}

void ZQRBuildingOverlay::handleExplore(const ZQRExploreSignal& signal)
{
    if (!isReadyAndSupported())
        return;
    // Stays empty without a scene as well as for a scene without a building; no pin then counts as
    // focused.
    std::optional<std::string> buildingId;
    if (signal.getMScene())
        buildingId = signal.getMScene()->getBuildingID();
    updateBuildingMarkers(buildingId, signal.getMViewMode());
}

bool ZQRBuildingOverlay::isReadyAndSupported() const
{
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    // Readiness can lapse again, because three of these are weak references that may expire. The
    // theme loader is not asked for: pins can be made and placed without it, only not coloured.
    return !mPoiDao.expired() && !mResourceManager.expired() && mQxApplication && venueLayout &&
           venueLayout->isGlobalModeAvailable();
}

void ZQRBuildingOverlay::createBuildingMarkersIfReadyAndSupported()
{
    if (isReadyAndSupported())
        createBuildingMarkers();
}

void ZQRBuildingOverlay::createBuildingMarkers()
{
    // Each loading signal heard again makes the pins anew: the earlier ones must not stay hosted beside them.
    removeBuildingMarkers();
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    const std::shared_ptr<ZQRPoiDao> poiDao = mPoiDao.lock();
    // The method is public and may be called without the readiness check. The earlier pins are
    // gone by now, so such a call leaves none.
    if (!venueLayout || !poiDao)
        return;
    for (const std::shared_ptr<ZQRBuilding>& building : venueLayout->getMBuildings()) {
        if (!building)
            continue;
        const std::shared_ptr<ZQRPoi> poi = poiDao->get(building->getMId());
        if (!poi)
            continue;
        // A copy, so the POI keeps its own centre: one at 12 m still gets its pin at 40 m.
        QxEngine::QxPosition position = poi->getCenter();
        position.mZOrAltitude = mscPinAltitude;
        createBuildingMarkerWithId(building->getMId(), position);
    }
}

void ZQRBuildingOverlay::createBuildingMarkerWithId(const std::string& buildingId,
                                                    const QxEngine::QxPosition& position)
{
    QxEngine::QxIEngine* engine = mQxApplication ? mQxApplication->getEngine() : nullptr;
    // The building goes without a pin until a later loading signal makes the pins again.
    if (!engine || !engine->getInstanceFactory())
        return;
    QxEngine::QxRefPtr<QxEngine::QxITexture> icon;
    // Only the pin's first icon, replaced when loadIcon's texture arrives; it stays null if the
    // resource manager is gone.
    if (const std::shared_ptr<ZQRResourceManager> resourceManager = mResourceManager.lock())
        icon = resourceManager->getTextureEmpty();
    auto marker = std::make_unique<ZQRBuildingMarker>(buildingId);
    marker->mQxPoint = engine->getInstanceFactory()->instantiate(pinDescriptor(buildingId, position, icon));
    // The marker is destroyed here before it reaches the vector. Each stored marker therefore has
    // a point, which the update and removal loops rely on when they use mQxPoint unchecked.
    if (!marker->mQxPoint)
        return;
    // A tap on a pin is the pin's own: it is no place selection.
    marker->mQxPoint->setNotifyPOISelectedOnClick(false);
    // The marker keeps the listener because removeListener must later be given the same object.
    marker->mListener = new ZQRBuildingMarkerListener(buildingId, getMapView());
    marker->mQxPoint->addListener(marker->mListener);
    mBuildingMarkers.push_back(std::move(marker));
}

void ZQRBuildingOverlay::updateBuildingMarkers(const std::optional<std::string>& buildingId, ZQRViewMode viewMode)
{
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    QxEngine::QxIEngine* engine = mQxApplication ? mQxApplication->getEngine() : nullptr;
    // Walks by index because loadIcon passes the index on to a callback that may run later, when a
    // reference into the vector might no longer hold.
    for (std::size_t index = 0; index < mBuildingMarkers.size(); ++index) {
        ZQRBuildingMarker& marker = *mBuildingMarkers[index];
        const bool focused = buildingId && marker.mId == *buildingId;
        if (viewMode != ZQRViewMode::eGlobal && focused) {
            marker.mQxPoint->setLayer(nullptr, true);
            // Skips the icon too: a hidden pin gets its colours when a later explore shows it.
            // Below this point `focused` can be true only in the global view.
            continue;
        }
        // While the layer is still null the lookup is repeated at each explore that shows the pin,
        // so a layer that becomes available later is picked up.
        if (!marker.mQxLayer && venueLayout && engine && engine->getLayerManager())
            marker.mQxLayer = engine->getLayerManager()->editLayer(venueLayout->getMGlobalLayerName());
        // Without the global layer this takes the pin out of its layer.
        marker.mQxPoint->setLayer(marker.mQxLayer, true);
        loadIcon(index, focused);
    }
}

void ZQRBuildingOverlay::loadIcon(std::size_t index, bool focused)
{
    const std::shared_ptr<ZQRResourceManager> resourceManager = mResourceManager.lock();
    const std::shared_ptr<ZQRThemeLoader> themeLoader = mThemeLoader.lock();
    if (!resourceManager || !themeLoader)
        return;
    const std::optional<platform::Color> foreground =
        focused ? themeLoader->colorAccentInverse() : themeLoader->buildingNormalPinForeground();
    const std::optional<platform::Color> background =
        focused ? themeLoader->colorAccent() : themeLoader->buildingNormalPinBackground();
    // A normal pin reuses its foreground colour for the stroke, while the focused one takes a
    // third colour.
    const std::optional<platform::Color> stroke =
        focused ? themeLoader->colorAccentDark() : themeLoader->buildingNormalPinForeground();
    // A theme without one of the colours leaves the icon as it is.
    if (!foreground || !background || !stroke)
        return;
    // Weak, so that a pending texture request does not keep the overlay alive. It requires the
    // overlay to be owned by a shared pointer; otherwise it is empty and the callback does
    // nothing.
    const std::weak_ptr<ZQRBuildingOverlay> weak = weak_from_this();
    // The texture may come later, when the pins were made anew: only the pin it was asked for takes it.
    const Qx3DModule::QxPoint* point = mBuildingMarkers[index]->mQxPoint.get();
    resourceManager->getTexture(focused ? mscFocusedTextureName : mscNormalTextureName, *foreground, *background,
                                *stroke, [weak, index, point](const ZQRResourceManager::TextureRef& texture) {
                                    const std::shared_ptr<ZQRBuildingOverlay> overlay = weak.lock();
                                    // The pins may have become fewer in the meantime: a request
                                    // made for index 5 ends here if only three are left.
                                    if (!overlay || !texture || index >= overlay->mBuildingMarkers.size())
                                        return;
                                    const ZQRBuildingMarker& marker = *overlay->mBuildingMarkers[index];
                                    // The index may now belong to a newly made pin. The captured
                                    // address is only compared, not dereferenced, since its point
                                    // may be gone.
                                    if (marker.mQxPoint.get() != point)
                                        return;
                                    QxEngine::QxRefPtr<Qx3DModule::QxMarker> first =
                                        marker.mQxPoint->editMarker(0);
                                    // Both a missing marker and one that is not an icon marker end
                                    // up as null here and are passed over.
                                    if (Qx3DModule::QxIconMarker* icon = first ? first->asIconMarker() : nullptr)
                                        icon->setIcon(texture);
                                });
}

void ZQRBuildingOverlay::removeBuildingMarkers()
{
    for (const std::unique_ptr<ZQRBuildingMarker>& marker : mBuildingMarkers) {
        // Clearing the vector alone would leave the point hosted in its layer, so it is taken out
        // first.
        marker->mQxPoint->setLayer(nullptr, true);
        marker->mQxPoint->removeListener(marker->mListener);
    }
    // Texture requests still pending for these pins now fail the index check or the point
    // comparison in loadIcon's callback.
    mBuildingMarkers.clear();
}
