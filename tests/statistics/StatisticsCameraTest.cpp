// Camera records on the sample venue, loaded through the public map view on the virtual clock: a statistics
// manager of the test's own (its pacing starts with the stream) picks the point under the centre of the real
// engine view, at most once per 30 seconds, and stops waiting while the host application is inactive.
#include "StatisticsFixtures.h"
#include "camera/ZQRSceneContext.h"
#include "platform/runtime/Application.h"
#include "platform/storage/Paths.h"
#include "platform/storage/StatisticsStore.h"
#include "sdk/camera/ZQRExploreSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRPositionUtilsReadySignal.h"
#include "sdk/positions/ZQRUtilsController.h"
#include "sdk/statistics/ZQRStatisticsHelper.h"
#include "sdk/statistics/ZQRStatisticsManager.h"
#include "sdk/statistics/ZQRStatisticsParams.h"
#include "sdk/statistics/ZQRStatisticsParamsUpdatedSignal.h"

#include "support/AppFolders.h"
#include "support/SampleVenueMap.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

TEST(StatisticsCamera, AStreamOfExploresGivesARecordEveryThirtySeconds)
{
    TempDir dir;
    AppFolders folders;
    platform::setDocumentsDirectory(dir.file("documents"));
    SampleVenueMap map;
    ASSERT_TRUE(map.load());
    const auto controller = map.component<ZQRUtilsController>();
    ASSERT_NE(controller, nullptr);
    const std::shared_ptr<ZQRPositionUtils> utils = controller->getMPositionUtils();
    ASSERT_NE(utils, nullptr);

    HeldTransport transport;
    const auto store = std::make_shared<platform::StatisticsStore>(dir.file("ZQRStatistic.bin"));
    const auto manager = std::make_shared<ZQRStatisticsManager>(nullptr, nlohmann::json::object());
    manager->setStatisticsHelper(std::make_shared<ZQRStatisticsHelper>(store, &transport));
    manager->handlePositionUtilsReady(ZQRPositionUtilsReadySignal(utils));
    manager->handleParametersLoaded(ZQRParametersLoadedSignal(nullptr, utils->getMVenueLayout()));
    auto params = std::make_shared<ZQRStatisticsParams>();
    params->setMEnabled(true);
    params->setMLogCamera(true);
    manager->handleStatisticsParamsUpdated(ZQRStatisticsParamsUpdatedSignal(params));

    const auto cameraRecords = [&] {
        std::vector<nlohmann::json> records;
        for (const auto& row : store->fetchAll()) {
            nlohmann::json record = nlohmann::json::parse(row.mData);
            if (record.value("id", "") == "camera")
                records.push_back(record);
        }
        return records;
    };
    const std::int64_t start = wallSeconds();
    for (int second = 1; second <= 70; ++second) {
        map.advance(1.0);
        manager->handleExplore(*std::make_shared<ZQRExploreSignal>(
            ZQRViewMode::eGlobal, ZQRSceneContext::initOutside(), nullptr, false, false, nullptr, 0.0f));
    }
    const std::vector<nlohmann::json> records = cameraRecords();
    ASSERT_EQ(records.size(), 2u) << "70 s of explores: records at 30 and 60 s, not one per explore";
    const std::int64_t first = records[0]["timestamp"].get<std::int64_t>() - start;
    const std::int64_t second = records[1]["timestamp"].get<std::int64_t>() - start;
    EXPECT_GE(first, 29);
    EXPECT_LE(first, 31);
    EXPECT_GE(second - first, 29);
    EXPECT_LE(second - first, 31);
    const nlohmann::json& position = records[0]["position"];
    EXPECT_NE(position["lat"].get<double>(), 0.0);
    EXPECT_NE(position["lon"].get<double>(), 0.0);
    EXPECT_EQ(position["floor"], "");
    EXPECT_EQ(position["building"], "");

    // The explore at 70 s left a timer for 90 s; the host going inactive stops it, and its return records at
    // once, 30 s having passed.
    platform::Application& application = platform::Application::sharedApplication();
    application.setActive(false);
    map.advance(40.0);
    EXPECT_EQ(cameraRecords().size(), 2u) << "the camera timer ran while the host was inactive";
    application.setActive(true);
    EXPECT_EQ(cameraRecords().size(), 3u);
    platform::setDocumentsDirectory("");
}
