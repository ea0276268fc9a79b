#pragma once
#include "platform/runtime/RunLoop.h"
#include "sdk/framework/ZQRComponent.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

class ZQRBundleReadySignal;
class ZQRComponentRegistry;
class ZQRExploreSignal;
class ZQRLocation;
class ZQRLocationDataSignal;
class ZQRMapTapGestureSignal;
class ZQRParametersLoadedSignal;
class ZQRPlaceDao;
class ZQRPlaceDataLoadedSignal;
class ZQRPlaceDataPositionSignal;
class ZQRPlaceInfoSignal;
class ZQRPosition;
class ZQRPositionUtils;
class ZQRPositionUtilsReadySignal;
class ZQRRouteRequest;
class ZQRRouteRequestSignal;
class ZQRSceneContext;
class ZQRStatisticsHelper;
class ZQRStatisticsParams;
class ZQRStatisticsParamsUpdatedSignal;
class ZQRVenueLayout;

namespace platform {
class WeakTimer;
}

// Turns what happens on the map into usage records for the statistics store ("statisticsManager"): a session
// record when statistics are switched on, the camera's point and the user's location at most once per 30
// seconds each, each tracked place's position at most once per 30 seconds, every place whose information is
// shown and every route requested. Nothing is recorded before a parameters update with statistics enabled.
//
// Pacing: a trigger more than 30 s after the last record of its kind records at once; an earlier one leaves
// (or finds) one timer that tries again when the 30 s are up. A trigger that records nothing (nothing under
// the view's centre, no location, an unknown place) leaves the pacing as it was, so the next one tries again.
// The camera timer stops while the host application is inactive. Seconds in records are Unix seconds of the
// loops' wall clock; pacing runs on the loops' clock. Main thread only.
class ZQRStatisticsManager : public ZQRComponent, public std::enable_shared_from_this<ZQRStatisticsManager>
{
public:
    static constexpr std::string_view mscClassName = "ZQRStatisticsManager";
    // Seconds between two records of one kind (camera, location, one tracked place).
    static constexpr double mscLogInterval = 30.0;

    ZQRStatisticsManager(ZQRMapView* mapView, const nlohmann::json& element);
    ~ZQRStatisticsManager() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    // Replaces the store the records go to (the process's shared one by default); null is ignored.
    void setStatisticsHelper(std::shared_ptr<ZQRStatisticsHelper> helper);
    const std::shared_ptr<ZQRStatisticsHelper>& getStatisticsHelper() const { return mStatisticsHelper; }

    void handleBundleReady(const ZQRBundleReadySignal& signal);
    void handleParametersLoaded(const ZQRParametersLoadedSignal& signal);
    void handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal);
    void handlePlaceDataLoaded(const ZQRPlaceDataLoadedSignal& signal);
    void handleStatisticsParamsUpdated(const ZQRStatisticsParamsUpdatedSignal& signal);
    void handleExplore(const ZQRExploreSignal& signal);
    void handleMapTapGesture(const ZQRMapTapGestureSignal& signal);
    void handleLocationData(const ZQRLocationDataSignal& signal);
    void handlePlaceInfo(const ZQRPlaceInfoSignal& signal);
    void handlePlaceDataPosition(const ZQRPlaceDataPositionSignal& signal);
    void handleRouteRequest(const ZQRRouteRequestSignal& signal);
    void handleDidBecomeActive();
    void handleWillResign();

    // The common fields: "timestamp" (Unix seconds, truncated), "mapName" and "version" "1".
    nlohmann::json getDictionaryWithCommonData() const;
    // "lat", "lon", "floor" and "building" ("" outside), and "layerName" when the venue layout has a layer
    // for the position's scene.
    nlohmann::json getDictionaryFromPosition(const ZQRPosition& position) const;

private:
    void load();
    bool isEnabled() const;

    void logSession();
    bool logLocationData();
    bool logCameraData();
    void logPlaceData(const ZQRPlaceInfoSignal& signal);
    bool logPlacePosition(const ZQRPlaceDataPositionSignal& signal);
    void logRoutingData(const ZQRRouteRequest& request);

    void logCameraDataWithInterval();
    void logLocationDataWithInterval();
    void logPlacePositionWithPlaceDataPositionSignal(const ZQRPlaceDataPositionSignal& signal);
    void logPlacePositionWithInterval();

    void invalidateCameraTimer();
    void invalidateLocationTimer();
    std::shared_ptr<platform::WeakTimer> schedule(double seconds, void (ZQRStatisticsManager::*action)());

    std::shared_ptr<ZQRStatisticsParams> mStatisticsParams;
    // Whether the last update had statistics on: the bridge changes its parameters object in place and sends
    // that same object every time, so the object itself cannot tell a switch.
    bool mWasEnabled = false;
    std::shared_ptr<ZQRStatisticsHelper> mStatisticsHelper;
    std::weak_ptr<ZQRPlaceDao> mPlaceDao;
    std::weak_ptr<ZQRVenueLayout> mVenueLayout;
    std::weak_ptr<ZQRPositionUtils> mPositionUtils;
    std::string mMapName;
    std::shared_ptr<const ZQRSceneContext> mScene;
    std::shared_ptr<const ZQRLocation> mLocation;
    std::optional<std::int64_t> mLocationLastTimestamp;
    platform::RunLoop::Clock::time_point mLastCameraDataLogDate;
    platform::RunLoop::Clock::time_point mLastLocationDataLogDate;
    std::shared_ptr<platform::WeakTimer> mLogCameraTimer;
    std::shared_ptr<platform::WeakTimer> mLogLocationTimer;
    std::map<std::string, std::shared_ptr<platform::WeakTimer>> mLogPlacePositionTimerDictionary;
    std::map<std::string, std::int64_t> mLogPlacePositionLastTimestampDictionary;
    std::map<std::string, std::shared_ptr<const ZQRPlaceDataPositionSignal>> mPlaceDataPositionSignalDictionary;
    std::map<std::string, platform::RunLoop::Clock::time_point> mLastPlacePositionLogDateDictionary;
};
