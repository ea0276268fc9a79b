/*
 * Places platform fixes on the floors of a venue and forwards fed locations as signals. The
 * handlers collect the map module, layer manager, venue layout and position utilities, and the
 * state handler then opens the gate that the update and create operations test first. Creating a
 * location posts nothing: the caller gets it back and has to feed it to updateLocation for others
 * to see it. The placements change no member and answer none when something they need is absent,
 * which lets the next one try.
 */
#include "sdk/location/ZQRLocationAPIBridge.h"

#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "camera/ZQRSceneContext.h"
#include "foundation/QxPosition.h"
#include "framework/PlatformLocation.h"
#include "framework/ZQRLocation.h"
#include "map/QxIMapModule.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxLayerManager.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateClass.h"
#include "sdk/framework/ZQRStateSignal.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/location/ZQRLocationDataSignal.h"
#include "sdk/location/ZQRLocationUpdateAcceptance.h"
#include "sdk/places/ZQRBuilding.h"
#include "sdk/places/ZQRFloor.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRPositionUtilsReadySignal.h"

#include <string>
#include <vector>

namespace {

// The host's way of saying it could not measure the altitude: exactly this value, nothing else negative.
constexpr double kInvalidVerticalAccuracy = -1.0;

// Every placement answers the fix's latitude and longitude on the ground of its scene.
ZQRPosition groundPosition(const QxEngine::QxPosition& position, std::shared_ptr<const ZQRSceneContext> scene)
{
    // The order turns round here: the engine keeps longitude in x, while ZQRPosition takes
    // latitude first. An engine position of x 8.5, y 47.4 and altitude 12 becomes latitude 47.4,
    // longitude 8.5, altitude 0.
    return ZQRPosition(position.mYOrLatitude, position.mXOrLongitude, 0.0, std::move(scene));
}

} // namespace

ZQRLocationAPIBridge::ZQRLocationAPIBridge(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{
    load();
}

// Defined here because the unique_ptr member needs the complete ZQRLocationUpdateAcceptance to
// delete it, and the header only declares that class.
ZQRLocationAPIBridge::~ZQRLocationAPIBridge() = default;

void ZQRLocationAPIBridge::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRLocationAPIBridge>()
        .handles(&ZQRLocationAPIBridge::handleMapLoaded)
        .handles(&ZQRLocationAPIBridge::handleParametersLoaded)
        .handles(&ZQRLocationAPIBridge::handlePositionUtilsReady)
        .handles(&ZQRLocationAPIBridge::handleState);
}

void ZQRLocationAPIBridge::handleMapLoaded(const ZQRMapLoadedSignal& signal)
{
    mQxMapModule = signal.getMQxMapModule();
    QxApplication::QxIApplication* application = signal.getMQxApplication();
    QxEngine::QxIEngine* engine = application ? application->getEngine() : nullptr;
    // Without an engine this stays null, which turns off the building-geofence placement only; the
    // floor search needs just the map module.
    mQxLayerManager = engine ? engine->getLayerManager() : nullptr;
}

void ZQRLocationAPIBridge::handleParametersLoaded(const ZQRParametersLoadedSignal& signal)
{
    // Kept as a weak pointer, so each placement locks it for the length of its call and answers
    // none once the layout is gone.
    mVenueLayout = signal.getMVenueLayout();
}

void ZQRLocationAPIBridge::handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal)
{
    mPositionUtils = signal.getMPositionUtils();
}

void ZQRLocationAPIBridge::handleState(const ZQRStateSignal& signal)
{
    // Other states return here without touching the flag, so leaving dataset selection does not
    // close the gate.
    if (signal.getNewState() != ZQRStateClass::eSelectDataset)
        return;
    mIsUpdateLocationReady = true;
    mLocationUpdateAcceptance = std::make_unique<ZQRLocationUpdateAcceptance>(mPositionUtils);
}

void ZQRLocationAPIBridge::updateLocation(std::shared_ptr<const ZQRLocation> location)
{
    if (!mIsUpdateLocationReady)
        return;
    // The chain exists whenever the ready flag is set, as handleState sets both together. A null
    // location skips the chain and goes straight to posting.
    if (location && !mLocationUpdateAcceptance->accept(*location))
        return;
    ZQRNotificationCenter::postAsyncNotificationWithSignal(
        std::make_shared<ZQRLocationDataSignal>(std::move(location)), getMapView());
}

std::shared_ptr<ZQRLocation> ZQRLocationAPIBridge::createLocationFromLocation(const platform::Location& location)
{
    if (!mIsUpdateLocationReady)
        return nullptr;
    std::shared_ptr<ZQRPosition> position = createPositionFromLocation(location);
    if (!position)
        return nullptr;
    return std::make_shared<ZQRLocation>(*position, location.course, location.horizontalAccuracy);
}

std::shared_ptr<ZQRPosition> ZQRLocationAPIBridge::createPositionFromLocation(const platform::Location& location)
{
    if (!mIsUpdateLocationReady || !mPositionUtils)
        return nullptr;
    QxEngine::QxPosition position;
    position.mXOrLongitude = location.longitude;
    position.mYOrLatitude = location.latitude;
    position.mZOrAltitude = location.altitude;
    // Checked before any placement, because the default one would accept a fix however far away it
    // is.
    if (!mPositionUtils->isPositionWithinMapLimits(position))
        return nullptr;
    std::optional<ZQRPosition> placed;
    // Without a measured altitude no floor can be chosen by height, so the floor searches are
    // bypassed. The test is for exactly -1: an accuracy of -2 or 5 goes on to the floor geofences.
    if (location.verticalAccuracy == kInvalidVerticalAccuracy)
        placed = createPositionDefault(position);
    if (!placed)
        placed = createPositionUsingFloorGeofence(position);
    if (!placed)
        placed = createPositionUsingBuildingGeofence(position);
    if (!placed)
        placed = createPositionForSingleBuilding(position);
    // The default answers whenever the venue layout is alive, so a null result from here on means
    // that the layout is gone.
    if (!placed)
        placed = createPositionDefault(position);
    return placed ? std::make_shared<ZQRPosition>(std::move(*placed)) : nullptr;
}

std::optional<ZQRPosition>
ZQRLocationAPIBridge::createPositionUsingFloorGeofence(const QxEngine::QxPosition& position) const
{
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    if (!venueLayout || !mQxMapModule)
        return std::nullopt;
    std::vector<std::string> names;
    mQxMapModule->getGeofencePlacesForPosition(position, names);
    for (const std::string& name : names) {
        // The global layer is no floor; taking it here would end the search before a real floor
        // later in the list is seen.
        if (name == venueLayout->getMGlobalLayerName())
            continue;
        // Names the venue has no scene for are passed over. Where several floors match, the order
        // of the module's list decides.
        if (std::shared_ptr<const ZQRSceneContext> scene = venueLayout->getSceneForLayerName(name))
            return groundPosition(position, std::move(scene));
    }
    return std::nullopt;
}

std::optional<ZQRPosition>
ZQRLocationAPIBridge::createPositionUsingBuildingGeofence(const QxEngine::QxPosition& position) const
{
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    if (!venueLayout || !mQxMapModule || !mQxLayerManager)
        return std::nullopt;
    // A copy: the list is the engine's, and nothing here may see it change while it is walked.
    const std::vector<QxEngine::QxRefPtr<QxEngine::QxLayer>> layers = mQxLayerManager->getLayers();
    std::vector<std::string> names;
    for (const QxEngine::QxRefPtr<QxEngine::QxLayer>& layer : layers) {
        if (!layer)
            continue;
        // The vector is reused for all layers; clearing it keeps one layer's names from being
        // tested again under the next.
        names.clear();
        if (!mQxMapModule->getGeofencePlacesForPosition(position, layer->getName(), names))
            continue;
        for (const std::string& name : names) {
            if (name == venueLayout->getMGlobalLayerName())
                continue;
            // Here a geofence name is tried as a building id, whereas the floor search reads it as
            // a layer name.
            const std::shared_ptr<ZQRBuilding> building = venueLayout->getBuildingWithId(name);
            if (!building)
                continue;
            if (std::optional<ZQRPosition> onFloor = createPositionOnFloorOfBuilding(*building, position))
                return onFloor;
            // The first building found ends the search, even when no floor fits. With floors at 0
            // to 4 and 4 to 8, an altitude of 20 gets the default scene, and later layers are not
            // tried.
            return groundPosition(position, building->getDefaultScene());
        }
    }
    return std::nullopt;
}

std::optional<ZQRPosition>
ZQRLocationAPIBridge::createPositionForSingleBuilding(const QxEngine::QxPosition& position) const
{
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    // No geofence is consulted here, so the venue must leave no other choice: with a second
    // building or an outside, the fix might belong there.
    if (!venueLayout || venueLayout->getMBuildings().size() != 1 || venueLayout->isGlobalModeAvailable())
        return std::nullopt;
    return createPositionOnFloorOfBuilding(*venueLayout->getMBuildings().front(), position);
}

std::optional<ZQRPosition> ZQRLocationAPIBridge::createPositionDefault(const QxEngine::QxPosition& position) const
{
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    if (!venueLayout)
        return std::nullopt;
    if (venueLayout->isGlobalModeAvailable())
        return groundPosition(position, ZQRSceneContext::initOutside());
    return groundPosition(position, venueLayout->getDefaultSceneContext());
}

std::optional<ZQRPosition>
ZQRLocationAPIBridge::createPositionOnFloorOfBuilding(const ZQRBuilding& building,
                                                      const QxEngine::QxPosition& position) const
{
    if (!mQxMapModule)
        return std::nullopt;
    for (const std::shared_ptr<ZQRFloor>& floor : building.getMFloors()) {
        float lower = 0.0f, upper = 0.0f;
        // A floor without a layer or a known height range cannot be matched and is skipped.
        if (!floor || !floor->getMLayer() || !mQxMapModule->getHeightRange(*floor->getMLayer(), lower, upper))
            continue;
        // Both bounds count, so with floors at 0 to 4 and 4 to 8 an altitude of 4 goes to
        // whichever is listed first.
        if (double(lower) <= position.mZOrAltitude && position.mZOrAltitude <= double(upper))
            return groundPosition(position,
                                  ZQRSceneContext::initWithBuildingID(building.getMId(), floor->getMId()));
    }
    // Reached when the altitude lies above, below or between the floors; the callers then fall
    // back to a default scene or to the next placement.
    return std::nullopt;
}
