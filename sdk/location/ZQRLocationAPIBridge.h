#pragma once
#include "framework/ZQRLocationInterface.h"
#include "framework/ZQRPosition.h"
#include "sdk/framework/ZQRComponent.h"

#include <memory>
#include <optional>

class QxIMapModule;
class ZQRBuilding;
class ZQRComponentRegistry;
class ZQRLocationUpdateAcceptance;
class ZQRMapLoadedSignal;
class ZQRParametersLoadedSignal;
class ZQRPositionUtils;
class ZQRPositionUtilsReadySignal;
class ZQRStateSignal;
class ZQRVenueLayout;

namespace QxEngine {
class QxLayerManager;
class QxPosition;
} // namespace QxEngine

// The host's locations ("locationAPIBridge", behind ZQRLocationInterface): places a platform fix on a building
// and floor, wraps it into a ZQRLocation, and passes fed locations through the acceptance chain to everyone as
// ZQRLocationDataSignal (asynchronously, the map view as sender).
//
// Placement, of a fix inside the selected dataset's limits: a fix whose vertical accuracy is exactly -1 (the
// host could not measure its altitude) takes the default placement; every other fix, and one the default could
// not place, takes the first answer of the floor-geofence, building-geofence, single-building and default
// placements, in that order. The fix's altitude only chooses the floor: every answer lies at altitude 0.
//
// Ready from the first entry into dataset selection (state 4) on, for good; each entry starts a new
// acceptance chain. Before that updates are ignored and the create operations answer null. The engine
// pointers come from ZQRMapLoadedSignal and live as long as the loaded map. Main thread only.
class ZQRLocationAPIBridge : public ZQRComponent, public ZQRLocationInterface
{
public:
    static constexpr std::string_view mscClassName = "ZQRLocationAPIBridge";

    // Calls load().
    ZQRLocationAPIBridge(ZQRMapView* mapView, const nlohmann::json& element);
    ~ZQRLocationAPIBridge() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    void load() {}

    // A location the acceptance chain refuses is dropped; null is posted as it is, unfiltered (no valid
    // location any more).
    void updateLocation(std::shared_ptr<const ZQRLocation> location) override;
    // The placed fix, with the fix's course as bearing and its horizontal accuracy.
    std::shared_ptr<ZQRLocation> createLocationFromLocation(const platform::Location& location) override;
    std::shared_ptr<ZQRPosition> createPositionFromLocation(const platform::Location& location) override;

    // The placements, each of a geographic engine position (x longitude, y latitude, z altitude); none when
    // it does not apply.
    // The first floor geofence around the position whose floor lies strictly around its altitude and names a
    // layer the venue has (the global layer excepted).
    std::optional<ZQRPosition> createPositionUsingFloorGeofence(const QxEngine::QxPosition& position) const;
    // The first building whose geofence, on any of the dataset's layers, holds the position: its first floor
    // whose heights hold the altitude (bounds included), else its default scene.
    std::optional<ZQRPosition> createPositionUsingBuildingGeofence(const QxEngine::QxPosition& position) const;
    // In a venue of one building and no outside: the building's first floor whose heights hold the altitude
    // (bounds included).
    std::optional<ZQRPosition> createPositionForSingleBuilding(const QxEngine::QxPosition& position) const;
    // Outside when the venue has an outside, else the venue's default scene.
    std::optional<ZQRPosition> createPositionDefault(const QxEngine::QxPosition& position) const;

    void handleMapLoaded(const ZQRMapLoadedSignal& signal);
    void handleParametersLoaded(const ZQRParametersLoadedSignal& signal);
    void handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal);
    void handleState(const ZQRStateSignal& signal);

    bool getMIsUpdateLocationReady() const { return mIsUpdateLocationReady; }

private:
    // The first floor of the building whose height range holds the altitude, bounds included.
    std::optional<ZQRPosition> createPositionOnFloorOfBuilding(const ZQRBuilding& building,
                                                               const QxEngine::QxPosition& position) const;

    bool mIsUpdateLocationReady = false;
    QxIMapModule* mQxMapModule = nullptr;
    QxEngine::QxLayerManager* mQxLayerManager = nullptr;
    std::shared_ptr<ZQRPositionUtils> mPositionUtils;
    std::weak_ptr<ZQRVenueLayout> mVenueLayout;
    std::unique_ptr<ZQRLocationUpdateAcceptance> mLocationUpdateAcceptance;
};
