/*
 * Turns the map view's signals into JSON usage records and hands them to the statistics helper.
 * The handlers keep the latest scene, location, layout and settings, and the log methods build
 * records from them, checking the settings at the moment of writing. Session, place selection and
 * routing records are written at once. Camera, location and tracked place positions are throttled
 * instead: a signal that comes too early starts a timer, which calls the same interval method
 * again. A throttled record moves its last log date only when it was really written.
 */
#include "sdk/statistics/ZQRStatisticsManager.h"

#include "camera/ZQRSceneContext.h"
#include "foundation/QxPosition.h"
#include "framework/ZQRLocation.h"
#include "framework/ZQRMapDescriptor.h"
#include "framework/ZQRMapView.h"
#include "framework/ZQRPlace.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/VirtualClock.h"
#include "routes/ZQRRouteRequest.h"
#include "sdk/bundles/ZQRBundleReadySignal.h"
#include "sdk/camera/ZQRExploreSignal.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/interaction/ZQRMapTapGestureSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/location/ZQRLocationDataSignal.h"
#include "sdk/placedata/ZQRPlaceDataPositionSignal.h"
#include "sdk/places/ZQRPlaceDao.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/places/ZQRPlaceInfoSignal.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRPositionUtilsReadySignal.h"
#include "sdk/routes/ZQRRouteRequestSignal.h"
#include "sdk/statistics/ZQRStatisticsHelper.h"
#include "sdk/statistics/ZQRStatisticsParams.h"
#include "sdk/statistics/ZQRStatisticsParamsUpdatedSignal.h"
#include "sdk/utilities/NSWeakTimer.h"
#include "sdk/utilities/ZQRLocale.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <variant>

namespace {

using Clock = platform::RunLoop::Clock;

// Wall-clock time in whole seconds, used to stamp records; the throttling measures its intervals
// on the run loop's clock through secondsSince instead.
std::int64_t unixSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(platform::VirtualClock::wallNow().time_since_epoch())
        .count();
}

double secondsSince(Clock::time_point then)
{
    return std::chrono::duration<double>(platform::RunLoop::now() - then).count();
}

} // namespace

ZQRStatisticsManager::ZQRStatisticsManager(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{
    // No timer may be started from here: schedule() calls shared_from_this(), which works only
    // once a shared_ptr owns the object.
    load();
}

ZQRStatisticsManager::~ZQRStatisticsManager()
{
    invalidateCameraTimer();
    invalidateLocationTimer();
    // An entry may hold a null timer, because logPlacePositionWithInterval resets timers but
    // leaves their entries in place.
    for (auto& [placeID, timer] : mLogPlacePositionTimerDictionary)
        if (timer)
            timer->invalidate();
    // The observers capture a bare this, so they must go before the object does. Name and sender
    // have to match those given in load().
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    const void* application = &platform::Application::sharedApplication();
    center.removeObserver(this, platform::Application::mscDidBecomeActiveNotification, application);
    center.removeObserver(this, platform::Application::mscWillResignActiveNotification, application);
}

void ZQRStatisticsManager::registerClass(ZQRComponentRegistry& registry)
{
    // Lists the signal handlers by member pointer. The two for becoming active and resigning are
    // absent because load() subscribes them to the notification center.
    registry.add<ZQRStatisticsManager>()
        .handles(&ZQRStatisticsManager::handleBundleReady)
        .handles(&ZQRStatisticsManager::handleParametersLoaded)
        .handles(&ZQRStatisticsManager::handlePositionUtilsReady)
        .handles(&ZQRStatisticsManager::handlePlaceDataLoaded)
        .handles(&ZQRStatisticsManager::handleStatisticsParamsUpdated)
        .handles(&ZQRStatisticsManager::handleExplore)
        .handles(&ZQRStatisticsManager::handleMapTapGesture)
        .handles(&ZQRStatisticsManager::handleLocationData)
        .handles(&ZQRStatisticsManager::handlePlaceInfo)
        .handles(&ZQRStatisticsManager::handlePlaceDataPosition)
        .handles(&ZQRStatisticsManager::handleRouteRequest);
}

void ZQRStatisticsManager::load()
{
    // Settings exist from the start, so the log methods can ask them before the first update
    // arrives.
    mStatisticsParams = std::make_shared<ZQRStatisticsParams>();
    mStatisticsHelper = ZQRStatisticsHelper::sharedInstance();
    // Counting from now makes the first camera and location records wait a full interval, as if
    // one had just been written.
    mLastCameraDataLogDate = platform::RunLoop::now();
    mLastLocationDataLogDate = mLastCameraDataLogDate;
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    const void* application = &platform::Application::sharedApplication();
    // Removed in the destructor before the members go.
    center.addObserver(this, platform::Application::mscDidBecomeActiveNotification, application,
                       [this](const platform::Notification&) { handleDidBecomeActive(); });
    center.addObserver(this, platform::Application::mscWillResignActiveNotification, application,
                       [this](const platform::Notification&) { handleWillResign(); });
}

void ZQRStatisticsManager::setStatisticsHelper(std::shared_ptr<ZQRStatisticsHelper> helper)
{
    // Null is ignored, which keeps mStatisticsHelper set at all times; the log methods use it
    // without a check.
    if (helper)
        mStatisticsHelper = std::move(helper);
}

bool ZQRStatisticsManager::isEnabled() const
{
    return mStatisticsParams && mStatisticsParams->getMEnabled();
}

void ZQRStatisticsManager::handleBundleReady(const ZQRBundleReadySignal& signal)
{
    if (signal.getMMapDescriptor())
        mMapName = signal.getMMapDescriptor()->getName();
}

void ZQRStatisticsManager::handleParametersLoaded(const ZQRParametersLoadedSignal& signal)
{
    // Held weakly, like the position utilities and the place DAO: users must lock it and cope with
    // its being gone.
    mVenueLayout = signal.getMVenueLayout();
}

void ZQRStatisticsManager::handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal)
{
    mPositionUtils = signal.getMPositionUtils();
}

void ZQRStatisticsManager::handlePlaceDataLoaded(const ZQRPlaceDataLoadedSignal& signal)
{
    mPlaceDao = signal.getMPlaceDao();
}

void ZQRStatisticsManager::handleStatisticsParamsUpdated(const ZQRStatisticsParamsUpdatedSignal& signal)
{
    // An update without settings leaves the previous ones in force.
    if (!signal.getMStatisticsParams())
        return;
    // Must come before logSession, which reads the new settings to decide whether to write.
    mStatisticsParams = signal.getMStatisticsParams();
    // Every switch on writes a session record, the first one and any after a switch off alike.
    const bool enabled = mStatisticsParams->getMEnabled();
    // The last state is kept in its own flag, so a change made inside the same settings object is
    // noticed as well. A switch off also reaches logSession, which then returns without a record.
    const bool switched = enabled != mWasEnabled;
    mWasEnabled = enabled;
    if (switched)
        logSession();
}

void ZQRStatisticsManager::handleExplore(const ZQRExploreSignal& signal)
{
    // May be null; logCameraData then falls back to a default scene context.
    mScene = signal.getMScene();
    logCameraDataWithInterval();
}

void ZQRStatisticsManager::handleMapTapGesture(const ZQRMapTapGestureSignal&)
{
    logCameraDataWithInterval();
}

void ZQRStatisticsManager::handleLocationData(const ZQRLocationDataSignal& signal)
{
    // An empty signal does not erase the last known location.
    if (!signal.getMLocation())
        return;
    mLocation = signal.getMLocation();
    logLocationDataWithInterval();
}

void ZQRStatisticsManager::handlePlaceInfo(const ZQRPlaceInfoSignal& signal)
{
    logPlaceData(signal);
}

void ZQRStatisticsManager::handlePlaceDataPosition(const ZQRPlaceDataPositionSignal& signal)
{
    logPlacePositionWithPlaceDataPositionSignal(signal);
}

void ZQRStatisticsManager::handleRouteRequest(const ZQRRouteRequestSignal& signal)
{
    if (signal.getMRouteRequest())
        logRoutingData(*signal.getMRouteRequest());
}

void ZQRStatisticsManager::handleDidBecomeActive()
{
    // Takes up the camera throttling that handleWillResign stopped. If the interval has passed
    // meanwhile a record is tried at once, otherwise a timer covers the rest.
    logCameraDataWithInterval();
}

void ZQRStatisticsManager::handleWillResign()
{
    // Only the camera timer is stopped; the location and place timers stay as they are.
    invalidateCameraTimer();
}

nlohmann::json ZQRStatisticsManager::getDictionaryWithCommonData() const
{
    // The "timestamp" also decides a record's age in the helper's deleteOldData, where a missing
    // one counts as 0 and gets the record purged after a failed upload. logPlacePosition replaces
    // it with the time of the report.
    return {{"timestamp", unixSeconds()}, {"mapName", mMapName}, {"version", "1"}};
}

nlohmann::json ZQRStatisticsManager::getDictionaryFromPosition(const ZQRPosition& position) const
{
    const std::shared_ptr<const ZQRSceneContext>& scene = position.getScene();
    // "floor" and "building" are present in every position, as empty strings when the scene or its
    // id is missing.
    nlohmann::json value = {
        {"lat", position.getLatitude()},
        {"lon", position.getLongitude()},
        {"floor", scene && scene->getFloorID() ? *scene->getFloorID() : std::string()},
        {"building", scene && scene->getBuildingID() ? *scene->getBuildingID() : std::string()}};
    // "layerName", by contrast, is left out when the layout is gone or has no name for the scene.
    // A position without a scene is looked up with a default context.
    if (const std::shared_ptr<ZQRVenueLayout> layout = mVenueLayout.lock()) {
        const auto layerName = layout->getLayerNameForSceneContext(scene ? *scene : ZQRSceneContext());
        if (layerName)
            value["layerName"] = *layerName;
    }
    return value;
}

void ZQRStatisticsManager::logSession()
{
    if (!isEnabled())
        return;
    const platform::Device& device = platform::Device::currentDevice();
    const platform::Application::HostInfo& host = platform::Application::sharedApplication().getHostInfo();
    nlohmann::json record = getDictionaryWithCommonData();
    record["type"] = "sessionInfo";
    record["appCodeName"] = "iOS app";
    record["userAgent"] = device.getModel();
    record["appName"] = device.getName();
    record["appVersion"] = "";
    record["language"] = ZQRLocale::preferredUserLanguage();
    record["deviceName"] = device.getMachine();
    record["platform"] = "iOS";
    record["platformVersion"] = device.getSystemVersion();
    record["vendor"] = device.getLocalizedModel();
    record["sdkVersion"] = ZQRMapView::getVersion();
    record["sdkName"] = "Quistrel iOS";
    // The bundle name stands in for an empty display name: "" and "Demo" with version 2.1 give
    // "Demo v2.1".
    record["appID"] = (host.mDisplayName.empty() ? host.mBundleName : host.mDisplayName) + " v" + host.mVersion;
    mStatisticsHelper->logData(record);
}

bool ZQRStatisticsManager::logLocationData()
{
    // The result tells logLocationDataWithInterval whether a record was written. On false it keeps
    // the old date, so the next signal may try again without waiting.
    if (!isEnabled() || !mStatisticsParams->getMLogLocation() || !mLocation || !mLocation->getPosition())
        return false;
    nlohmann::json record = getDictionaryWithCommonData();
    record["type"] = "position";
    record["id"] = "location";
    record["position"] = getDictionaryFromPosition(*mLocation->getPosition());
    if (mLocationLastTimestamp)
        record["timestamp"] = *mLocationLastTimestamp;
    mStatisticsHelper->logData(record);
    return true;
}

bool ZQRStatisticsManager::logCameraData()
{
    // Checked again although logCameraDataWithInterval has just done so, which keeps the method
    // correct for a direct call.
    if (!isEnabled() || !mStatisticsParams->getMLogCamera())
        return false;
    const std::shared_ptr<ZQRPositionUtils> utils = mPositionUtils.lock();
    if (!utils)
        return false;
    QxEngine::QxPosition picked;
    if (!utils->pickGeographicPointWithX(0.5, 0.5, picked))
        return false;
    // The conversion below gets an empty layer name when the layout is gone or knows none for the
    // scene.
    std::string layerName;
    if (const std::shared_ptr<ZQRVenueLayout> layout = mVenueLayout.lock())
        layerName = layout->getLayerNameForSceneContext(mScene ? *mScene : ZQRSceneContext()).value_or("");
    // Only a placeholder, which convertQxPosition fills in.
    ZQRPosition position(0.0, 0.0, 0.0);
    // A point that does not convert gives no record, as a pick that hits nothing.
    if (!utils->convertQxPosition(picked, layerName, position))
        return false;
    nlohmann::json record = getDictionaryWithCommonData();
    record["type"] = "position";
    record["id"] = "camera";
    record["position"] = getDictionaryFromPosition(position);
    mStatisticsHelper->logData(record);
    return true;
}

void ZQRStatisticsManager::logPlaceData(const ZQRPlaceInfoSignal& signal)
{
    if (!isEnabled() || !mStatisticsParams->getMLogInterest())
        return;
    // The signal carries just the id, so the name comes from the place DAO. With the DAO gone or
    // the id unknown there is no record.
    const std::shared_ptr<ZQRPlaceDao> placeDao = mPlaceDao.lock();
    const std::shared_ptr<ZQRPlace> place = placeDao ? placeDao->get(signal.getMPlaceID()) : nullptr;
    if (!place)
        return;
    nlohmann::json record = getDictionaryWithCommonData();
    record["type"] = "selectPlace";
    record["id"] = signal.getMPlaceID();
    record["name"] = place->getName();
    // The position is optional: a selection without one is still recorded, lacking the "position"
    // key.
    if (signal.getMPosition())
        record["position"] = getDictionaryFromPosition(*signal.getMPosition());
    mStatisticsHelper->logData(record);
}

bool ZQRStatisticsManager::logPlacePosition(const ZQRPlaceDataPositionSignal& signal)
{
    // The caller made these checks when the report came, but a timer can lead here much later,
    // when logging may be off or the place no longer tracked.
    if (!isEnabled() || !signal.getMPlace())
        return false;
    const std::string& placeID = signal.getMPlace()->getID();
    const std::vector<std::string>& tracked = mStatisticsParams->getMTrackedPlaceIDs();
    if (std::find(tracked.begin(), tracked.end(), placeID) == tracked.end())
        return false;
    nlohmann::json record = getDictionaryWithCommonData();
    record["type"] = "position";
    record["id"] = placeID;
    record["name"] = signal.getMPlace()->getName();
    record["position"] = getDictionaryFromPosition(signal.getMPosition());
    // The record carries the time of the report, not of the writing: a report at 1000 that is
    // written at 1018 is stamped 1000.
    const auto reported = mLogPlacePositionLastTimestampDictionary.find(placeID);
    if (reported != mLogPlacePositionLastTimestampDictionary.end())
        record["timestamp"] = reported->second;
    mStatisticsHelper->logData(record);
    return true;
}

void ZQRStatisticsManager::logRoutingData(const ZQRRouteRequest& request)
{
    if (!isEnabled() || !mStatisticsParams->getMLogInterest())
        return;
    // A stop is either a place id or a position and becomes {"id": ...} or {"position": ...}.
    // std::get throws for any other alternative, so a new kind of stop needs its own branch.
    const auto stop = [this](const ZQRRouteRequest::Stop& value) -> nlohmann::json {
        if (const auto* placeID = std::get_if<std::string>(&value))
            return {{"id", *placeID}};
        return {{"position", getDictionaryFromPosition(std::get<ZQRPosition>(value))}};
    };
    nlohmann::json record = getDictionaryWithCommonData();
    record["type"] = "routing";
    // A request without an origin writes an empty object, so "src" is there either way.
    record["src"] = request.getOrigin() ? stop(*request.getOrigin()) : nlohmann::json::object();
    // "dst" is an array even for a single destination, and an empty one when there are none.
    nlohmann::json destinations = nlohmann::json::array();
    for (const ZQRRouteRequest::Stop& destination : request.getDestinations())
        destinations.push_back(stop(destination));
    record["dst"] = std::move(destinations);
    mStatisticsHelper->logData(record);
}

std::shared_ptr<platform::WeakTimer> ZQRStatisticsManager::schedule(double seconds,
                                                                    void (ZQRStatisticsManager::*action)())
{
    // The action is the interval method itself, so settings and elapsed time are judged afresh
    // when the timer fires. The manager must be owned by a shared_ptr by then.
    return NSWeakTimer::scheduledTimerWithTimeInterval(seconds, shared_from_this(), action, false);
}

void ZQRStatisticsManager::invalidateCameraTimer()
{
    // Harmless without a timer, so it can be called at any time, from the destructor too.
    if (mLogCameraTimer)
        mLogCameraTimer->invalidate();
    mLogCameraTimer.reset();
}

void ZQRStatisticsManager::invalidateLocationTimer()
{
    if (mLogLocationTimer)
        mLogLocationTimer->invalidate();
    mLogLocationTimer.reset();
}

void ZQRStatisticsManager::logCameraDataWithInterval()
{
    if (!isEnabled() || !mStatisticsParams->getMLogCamera())
        return;
    // Suppose the interval is 30 and the last record was written at 100. A signal at 112 starts a
    // timer for the remaining 18 seconds, one at 120 finds it waiting and adds nothing, and the
    // timer's pass records the camera as it is then. An elapsed time of exactly the interval still
    // counts as too early.
    const double elapsed = secondsSince(mLastCameraDataLogDate);
    if (elapsed > mscLogInterval) {
        invalidateCameraTimer();
        // The date moves only with a record. When the pick finds nothing, the next signal tries
        // again at once.
        if (logCameraData())
            mLastCameraDataLogDate = platform::RunLoop::now();
    } else if (!mLogCameraTimer || !mLogCameraTimer->isValid()) {
        mLogCameraTimer = schedule(mscLogInterval - elapsed, &ZQRStatisticsManager::logCameraDataWithInterval);
    }
}

void ZQRStatisticsManager::logLocationDataWithInterval()
{
    if (!isEnabled() || !mStatisticsParams->getMLogLocation())
        return;
    const double elapsed = secondsSince(mLastLocationDataLogDate);
    mLocationLastTimestamp = unixSeconds();
    if (elapsed > mscLogInterval) {
        // A timer still waiting would bring a needless extra pass right after this record.
        invalidateLocationTimer();
        if (logLocationData())
            mLastLocationDataLogDate = platform::RunLoop::now();
    } else if (!mLogLocationTimer || !mLogLocationTimer->isValid()) {
        mLogLocationTimer = schedule(mscLogInterval - elapsed, &ZQRStatisticsManager::logLocationDataWithInterval);
    }
}

void ZQRStatisticsManager::logPlacePositionWithPlaceDataPositionSignal(const ZQRPlaceDataPositionSignal& signal)
{
    if (!isEnabled() || !signal.getMPlace())
        return;
    const std::string& placeID = signal.getMPlace()->getID();
    const std::vector<std::string>& tracked = mStatisticsParams->getMTrackedPlaceIDs();
    // Untracked places stop here, before anything is stored, so the dictionaries hold only places
    // that were tracked when they reported.
    if (std::find(tracked.begin(), tracked.end(), placeID) == tracked.end())
        return;
    // Replaced with every report, as is the signal below, so a delayed record shows the place's
    // latest position. The shared pointer keeps that signal alive after the handler returns. The
    // log date is different: emplace leaves an existing one alone, or steady reports would push
    // the record off for ever.
    mLogPlacePositionLastTimestampDictionary[placeID] = unixSeconds();
    mPlaceDataPositionSignalDictionary[placeID] =
        std::static_pointer_cast<const ZQRPlaceDataPositionSignal>(signal.shared_from_this());
    // A place's first record comes 30 seconds after its first report at the earliest.
    mLastPlacePositionLogDateDictionary.emplace(placeID, platform::RunLoop::now());
    // Goes through all the stored places, not only the one that has just reported.
    logPlacePositionWithInterval();
}

void ZQRStatisticsManager::logPlacePositionWithInterval()
{
    for (const auto& [placeID, signal] : mPlaceDataPositionSignalDictionary) {
        // The signal and the date of a place are stored together, so a place met here normally has
        // both.
        const auto last = mLastPlacePositionLogDateDictionary.find(placeID);
        if (last == mLastPlacePositionLogDateDictionary.end())
            continue;
        const double elapsed = secondsSince(last->second);
        // The first visit creates a null entry; the reference lets the branches below replace the
        // timer in place.
        std::shared_ptr<platform::WeakTimer>& timer = mLogPlacePositionTimerDictionary[placeID];
        if (elapsed > mscLogInterval) {
            if (timer)
                timer->invalidate();
            timer.reset();
            // A place that is no longer tracked gives false and keeps its old date, so it is
            // checked again on the next pass.
            if (logPlacePosition(*signal))
                last->second = platform::RunLoop::now();
        } else if (!timer || !timer->isValid()) {
            // Each place waits for its own remainder: with an interval of 30, places last written
            // 10 and 25 seconds ago get timers of 20 and 5 seconds. Whichever fires first runs
            // this whole loop, and the other place, not yet due, keeps its valid timer.
            timer = schedule(mscLogInterval - elapsed, &ZQRStatisticsManager::logPlacePositionWithInterval);
        }
    }
}
