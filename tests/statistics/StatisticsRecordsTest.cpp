// The statistics bridge and manager of a map view's running state machine, driven through signals on the
// virtual clock, with the records going to a real store in a temporary folder (uploads are held, never
// answered): the host's switches against the map's parameters, the session, place, routing and location
// records, the pacing of locations and tracked places, and silence while statistics are off.
#include "camera/ZQRSceneContext.h"
#include "framework/ZQRLocation.h"
#include "framework/ZQRMapDescriptor.h"
#include "framework/ZQRMapView.h"
#include "framework/ZQRPlace.h"
#include "platform/network/HttpTransport.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/storage/Paths.h"
#include "platform/storage/StatisticsStore.h"
#include "routes/ZQRRouteRequest.h"
#include "routing/QxINavigation.h"
#include "sdk/bundles/ZQRBundleReadySignal.h"
#include "sdk/bundles/ZQRMapDescriptorReader.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/location/ZQRLocationDataSignal.h"
#include "sdk/parameters/ZQRAppParams.h"
#include "sdk/placedata/ZQRPlaceDataPositionSignal.h"
#include "sdk/places/ZQRPlaceDao.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/places/ZQRPlaceInfoSignal.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/routes/ZQRRouteRequestSignal.h"
#include "sdk/statistics/ZQRStatisticsAPIBridge.h"
#include "sdk/statistics/ZQRStatisticsHelper.h"
#include "sdk/statistics/ZQRStatisticsManager.h"
#include "sdk/utilities/ZQRLocale.h"

#include "StatisticsFixtures.h"
#include "support/AppFolders.h"
#include "support/SignalLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

const std::shared_ptr<const ZQRSceneContext> mscFloor = ZQRSceneContext::initWithBuildingID("b1", "f1");

} // namespace

class StatisticsRecords : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::setDocumentsDirectory(mDir.file("documents"));
        ASSERT_NE(mView.getMStateMachine(), nullptr);
        for (const auto& [id, component] : mView.getMStateMachine()->getComponents()) {
            if (auto manager = std::dynamic_pointer_cast<ZQRStatisticsManager>(component))
                mManager = manager;
            if (auto bridge = std::dynamic_pointer_cast<ZQRStatisticsAPIBridge>(component))
                mBridge = bridge;
        }
        ASSERT_NE(mManager, nullptr) << "the shipped state machine has no statistics manager";
        ASSERT_NE(mBridge, nullptr) << "the shipped state machine has no statistics bridge";
        EXPECT_EQ(mView.getMStateMachine()->getComponent("statisticsAPIBridge"), mBridge);
        mManager->setStatisticsHelper(mHelper);
        mLayout = std::make_shared<ZQRVenueLayout>(
            json{{"layer", "outdoor"}, {"buildings", {{"b1", {{"floors", {{"f1", {{"layer", "b1f1"}}}}}}}}}},
            json::object());
        mPlaces->add(makeStatisticsPlace("shop", "Caf\xC3\xA9 & Bar = 1"));
    }
    void TearDown() override
    {
        platform::RunLoop::main().runUntilIdle();
        platform::setDocumentsDirectory("");
    }

    void post(std::shared_ptr<const ZQRSignal> signal)
    {
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::move(signal), &mView);
        platform::RunLoop::main().runUntilIdle();
    }
    // The map's parameters, with its "statisticsParams" section, the venue layout and the places.
    void loadMap(const json& statistics)
    {
        post(std::make_shared<ZQRParametersLoadedSignal>(
            std::make_shared<ZQRAppParams>(json{{"statisticsParams", statistics}}), mLayout));
        post(std::make_shared<ZQRPlaceDataLoadedSignal>(mPlaces, nullptr, nullptr));
    }
    void advance(double seconds)
    {
        platform::RunLoop::main().advance(std::chrono::duration_cast<platform::RunLoop::Clock::duration>(
            std::chrono::duration<double>(seconds)));
    }
    void locate(double latitude, double longitude)
    {
        post(std::make_shared<ZQRLocationDataSignal>(
            std::make_shared<ZQRLocation>(ZQRPosition(latitude, longitude, 0.0, mscFloor), 90.0, 3.0)));
    }

    std::vector<json> records() const
    {
        std::vector<json> result;
        for (const auto& row : mStore->fetchAll())
            result.push_back(json::parse(row.mData));
        return result;
    }
    std::vector<json> recordsOfType(const std::string& type, const std::string& id = "") const
    {
        std::vector<json> result;
        for (const json& entry : records())
            if (entry.value("type", "") == type && (id.empty() || entry.value("id", "") == id))
                result.push_back(entry);
        return result;
    }

    platform::VirtualClock mClock;
    AppFolders mFolders;
    TempDir mDir;
    HeldTransport mTransport;
    std::shared_ptr<platform::StatisticsStore> mStore =
        std::make_shared<platform::StatisticsStore>(mDir.file("ZQRStatistic.bin"));
    std::shared_ptr<ZQRStatisticsHelper> mHelper = std::make_shared<ZQRStatisticsHelper>(mStore, &mTransport);
    std::shared_ptr<ZQRVenueLayout> mLayout;
    std::shared_ptr<PlaceTable> mPlaces = std::make_shared<PlaceTable>();
    ZQRMapView mView{platform::Rect{{0, 0}, {320, 480}}};
    std::shared_ptr<ZQRStatisticsManager> mManager;
    std::shared_ptr<ZQRStatisticsAPIBridge> mBridge;
};

// Before the map's parameters the host's setters answer at once but tell the manager nothing; at the
// parameters the host's choice outweighs the map's section, and one update goes out either way; afterwards
// each setter sends one. Each switch on writes a session record.
TEST_F(StatisticsRecords, TheHostsSwitchesOutweighTheMapsParameters)
{
    SignalLog updates(&mView, {"StatisticsParamsUpdated"});
    EXPECT_FALSE(mView.isStatisticsLog());
    EXPECT_TRUE(mView.isStatisticsLogLocation());
    EXPECT_FALSE(mView.isStatisticsLogCamera());
    EXPECT_TRUE(mView.isStatisticsLogInterest());
    mView.setStatisticsLog(true);
    mView.setStatisticsTrackedPlaceIDs({});
    EXPECT_TRUE(mView.isStatisticsLog());
    EXPECT_TRUE(mView.getStatisticsTrackedPlaceIDs().empty());
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(updates.take().empty()) << "an update before the map's parameters";
    EXPECT_TRUE(records().empty());

    loadMap({{"enabled", false}, {"logInterest", false}, {"trackedPlaceIDs", {"shop"}}});
    EXPECT_EQ(updates.take().size(), 1u);
    EXPECT_TRUE(mView.isStatisticsLog()) << "the map's section replaced the host's choice";
    EXPECT_TRUE(mView.isStatisticsLogInterest());
    EXPECT_EQ(recordsOfType("sessionInfo").size(), 1u);

    // The update carries the bridge's own object, changed in place: the manager sees each switch only when the
    // host's calls are delivered apart, as they are in a running program.
    mView.setStatisticsLog(false);
    platform::RunLoop::main().runUntilIdle();
    mView.setStatisticsLog(true);
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(updates.take().size(), 2u);
    EXPECT_EQ(recordsOfType("sessionInfo").size(), 2u) << "switching on again starts a new session";
}

// Without a setter, the map's own section decides: enabled, the manager writes the session record at once,
// with the device's and the host's names.
TEST_F(StatisticsRecords, TheSessionRecordNamesDeviceHostAndSDK)
{
    platform::Application& application = platform::Application::sharedApplication();
    const platform::Application::HostInfo before = application.getHostInfo();
    application.setHostInfo({"", "statistics-host", "2.5"});
    const json descriptor = {{"name", "Sample venue"}};
    mManager->handleBundleReady(ZQRBundleReadySignal(
        nullptr, std::make_shared<ZQRMapDescriptor>(ZQRMapDescriptorReader::read(&descriptor)), "hash"));
    const std::int64_t now = wallSeconds();
    loadMap({{"enabled", true}});
    application.setHostInfo(before);

    const std::vector<json> sessions = recordsOfType("sessionInfo");
    ASSERT_EQ(sessions.size(), 1u);
    json session = sessions[0];
    EXPECT_NEAR(session["timestamp"].get<double>(), static_cast<double>(now), 1.0);
    session.erase("timestamp");
    const platform::Device& device = platform::Device::currentDevice();
    EXPECT_FALSE(device.getMachine().empty());
    EXPECT_EQ(session, (json{{"mapName", "Sample venue"},
                             {"version", "1"},
                             {"type", "sessionInfo"},
                             {"appCodeName", "iOS app"},
                             {"userAgent", device.getModel()},
                             {"appName", device.getName()},
                             {"appVersion", ""},
                             {"language", ZQRLocale::preferredUserLanguage()},
                             {"deviceName", device.getMachine()},
                             {"platform", "iOS"},
                             {"platformVersion", device.getSystemVersion()},
                             {"vendor", device.getLocalizedModel()},
                             {"sdkVersion", ZQRMapView::getVersion()},
                             {"sdkName", "Quistrel iOS"},
                             {"appID", "statistics-host v2.5"}}));
}

// Places shown and routes requested, with their positions in the venue's layers; a place the place data does
// not know gives nothing.
TEST_F(StatisticsRecords, PlaceAndRouteRecords)
{
    loadMap({{"enabled", true}});
    post(std::make_shared<ZQRPlaceInfoSignal>("shop", ZQRPosition(46.5, 6.25, 0.0, mscFloor)));
    post(std::make_shared<ZQRPlaceInfoSignal>("unknown", ZQRPosition(46.5, 6.25, 0.0)));
    auto request = std::make_shared<ZQRRouteRequest>();
    request->setOrigin(ZQRRouteRequest::Stop(std::string("shop")));
    request->setDestinations({ZQRPosition(46.75, 6.5, 0.0), std::string("desk")});
    post(std::make_shared<ZQRRouteRequestSignal>(request, nullptr, nullptr));
    post(std::make_shared<ZQRRouteRequestSignal>(std::make_shared<ZQRRouteRequest>(), nullptr, nullptr));

    std::vector<json> shown = recordsOfType("selectPlace");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["id"], "shop");
    EXPECT_EQ(shown[0]["name"], "Caf\xC3\xA9 & Bar = 1");
    EXPECT_EQ(shown[0]["position"],
              (json{{"lat", 46.5}, {"lon", 6.25}, {"floor", "f1"}, {"building", "b1"}, {"layerName", "b1f1"}}));

    const std::vector<json> routes = recordsOfType("routing");
    ASSERT_EQ(routes.size(), 2u);
    EXPECT_EQ(routes[0]["src"], (json{{"id", "shop"}}));
    EXPECT_EQ(routes[0]["dst"],
              (json::array(
                  {{{"position",
                     {{"lat", 46.75}, {"lon", 6.5}, {"floor", ""}, {"building", ""}, {"layerName", "outdoor"}}}},
                   {{"id", "desk"}}})));
    EXPECT_EQ(routes[1]["src"], json::object());
    EXPECT_EQ(routes[1]["dst"], json::array());
    for (const json& entry : records())
        EXPECT_EQ(entry["mapName"], "") << "no map name was received";

    mView.setStatisticsLogInterest(false);
    post(std::make_shared<ZQRPlaceInfoSignal>("shop", std::nullopt));
    post(std::make_shared<ZQRRouteRequestSignal>(request, nullptr, nullptr));
    EXPECT_EQ(recordsOfType("selectPlace").size() + recordsOfType("routing").size(), 3u);
}

// A location 10 s after the previous location record waits 20 s, and the record then carries the last
// location received before it, stamped with the time of the pass that made it.
TEST_F(StatisticsRecords, TheLocationTimerUsesTheLatestLocation)
{
    loadMap({{"enabled", true}});
    advance(31.0);
    locate(46.1, 6.1);
    ASSERT_EQ(recordsOfType("position", "location").size(), 1u) << "more than 30 s since construction";

    advance(10.0);
    locate(46.2, 6.2);
    advance(5.0);
    locate(46.3, 6.3);
    advance(14.9);
    EXPECT_EQ(recordsOfType("position", "location").size(), 1u) << "recorded before the 30 s were up";
    advance(0.2);
    const std::vector<json> located = recordsOfType("position", "location");
    ASSERT_EQ(located.size(), 2u);
    EXPECT_EQ(located[1]["position"]["lat"], 46.3);
    EXPECT_EQ(located[1]["position"]["layerName"], "b1f1");
    EXPECT_NEAR(located[1]["timestamp"].get<double>(), static_cast<double>(wallSeconds()), 1.0);

    advance(100.0);
    EXPECT_EQ(recordsOfType("position", "location").size(), 2u) << "a timer without a new location";
    post(std::make_shared<ZQRLocationDataSignal>(nullptr));
    EXPECT_EQ(recordsOfType("position", "location").size(), 2u) << "no location is no record";
}

// A tracked place's positions: the first record 30 s after its first report at the earliest, then at most one
// per 30 s, each with the last position reported and its time; untracked places give nothing.
TEST_F(StatisticsRecords, TrackedPlacesAreRecordedEveryThirtySeconds)
{
    loadMap({{"enabled", true}, {"trackedPlaceIDs", {"cart"}}});
    const auto cart = makeStatisticsPlace("cart", "Cart");
    const auto report = [&](double latitude) {
        post(std::make_shared<ZQRPlaceDataPositionSignal>(cart, ZQRPosition(latitude, 6.0, 0.0)));
        post(std::make_shared<ZQRPlaceDataPositionSignal>(makeStatisticsPlace("van", "Van"),
                                                          ZQRPosition(latitude, 6.0, 0.0)));
    };
    std::vector<std::int64_t> reportedAt;
    for (int second = 0; second < 75; second += 5) {
        reportedAt.push_back(wallSeconds());
        report(46.0 + second / 1000.0);
        advance(5.0);
    }
    const std::vector<json> carts = recordsOfType("position", "cart");
    ASSERT_EQ(carts.size(), 2u) << "reports over 75 s: records at 30 and 60 s";
    EXPECT_EQ(carts[0]["name"], "Cart");
    // The timer comes due with the report made at the same moment: that report is the one recorded.
    EXPECT_EQ(carts[0]["position"]["lat"], 46.030);
    EXPECT_EQ(carts[0]["timestamp"], reportedAt[6]);
    EXPECT_EQ(carts[1]["position"]["lat"], 46.060);
    EXPECT_EQ(carts[1]["timestamp"], reportedAt[12]);
    EXPECT_TRUE(recordsOfType("position", "van").empty());
}

// Off, nothing is recorded and nothing waits: no record after a long time of every kind of trigger.
TEST_F(StatisticsRecords, OffRecordsNothing)
{
    loadMap({{"enabled", false}, {"logCamera", true}, {"trackedPlaceIDs", {"cart"}}});
    for (int second = 0; second < 40; ++second) {
        locate(46.0, 6.0);
        post(std::make_shared<ZQRPlaceInfoSignal>("shop", std::nullopt));
        post(std::make_shared<ZQRPlaceDataPositionSignal>(makeStatisticsPlace("cart", "Cart"),
                                                          ZQRPosition(46.0, 6.0, 0.0)));
        advance(1.0);
    }
    advance(100.0);
    EXPECT_TRUE(records().empty());
    EXPECT_TRUE(mTransport.mRequests.empty());
}
