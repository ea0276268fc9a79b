// The statistics helper against a local endpoint on 127.0.0.1 that parses each upload's form, with a real
// store in a temporary folder, on the virtual clock: the form, the delays, the purge after a failure, and
// which rows an acknowledgement deletes.
#include "sdk/statistics/ZQRStatisticsHelper.h"

#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/storage/StatisticsStore.h"
#include "sdk/utilities/ZQRCryptography.h"

#include "StatisticsFixtures.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

json record(const std::string& name, std::int64_t timestamp = wallSeconds())
{
    return {{"timestamp", timestamp}, {"type", "selectPlace"}, {"name", name}};
}

} // namespace

class StatisticsUpload : public ::testing::Test
{
protected:
    static constexpr const char* mscKey = "0123456789abcdefghijk";

    void SetUp() override
    {
        std::filesystem::create_directories(mDir.file("served"));
        reply(R"({"error": 0})");
        mServer = std::make_unique<LocalHttpServer>(
            mDir.file("served"), LocalHttpServer::Control{"", mDir.file("script.json")}, mDir.file("forms.jsonl"));
        mStore = std::make_shared<platform::StatisticsStore>(mDir.file("ZQRStatistic.bin"));
        ASSERT_TRUE(mStore->isOpen());
        mHelper = std::make_shared<ZQRStatisticsHelper>(mStore);
        ASSERT_TRUE(mHelper->setServerURL(mServer->url("stats.json")));
        ASSERT_TRUE(mHelper->setHashKey(mscKey));
    }
    void TearDown() override
    {
        mHelper.reset();
        platform::RunLoop::main().runUntilIdle();
    }

    // The endpoint's answer from now on: 200 with this body, or the status alone.
    void reply(const std::string& body) { std::ofstream(mDir.file("served/stats.json")) << body; }
    void failWith(int status) { std::ofstream(mDir.file("script.json")) << json{{"/stats.json", status}}.dump(); }
    void succeed() { std::ofstream(mDir.file("script.json")) << "{}"; }

    // Every upload the endpoint received, in order.
    std::vector<json> forms() const
    {
        std::vector<json> result;
        std::ifstream in(mDir.file("forms.jsonl"));
        for (std::string line; std::getline(in, line);)
            result.push_back(json::parse(line));
        return result;
    }
    // The "log" of the upload, parsed.
    static json log(const json& form) { return json::parse(form["form"]["log"][0].get<std::string>()); }
    static std::vector<std::string> names(const json& records)
    {
        std::vector<std::string> result;
        for (const json& entry : records)
            result.push_back(entry.value("name", "?"));
        return result;
    }
    std::vector<std::string> storedNames() const
    {
        json stored = json::array();
        for (const auto& row : mStore->fetchAll())
            stored.push_back(json::parse(row.mData));
        return names(stored);
    }

    static void advance(double seconds)
    {
        platform::RunLoop::main().advance(std::chrono::duration_cast<platform::RunLoop::Clock::duration>(
            std::chrono::duration<double>(seconds)));
    }
    // Waits (real time) for the upload under way to complete on the main loop.
    ::testing::AssertionResult completion()
    {
        if (platform::RunLoop::main().runUntil([&] { return !mHelper->isSendingData(); },
                                               std::chrono::seconds(20)))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the upload did not complete";
    }

    platform::VirtualClock mClock;
    TempDir mDir;
    std::unique_ptr<LocalHttpServer> mServer;
    std::shared_ptr<platform::StatisticsStore> mStore;
    std::shared_ptr<ZQRStatisticsHelper> mHelper;
};

// The first record schedules one upload 60 s later that carries every record stored meanwhile as one JSON
// array, with exactly the four fields, the hash of the log and the configured key, names with "&" and "="
// intact, and the endpoint's exact Content-Type; the acknowledgement empties the store.
TEST_F(StatisticsUpload, OneFormCarriesEveryRecordStoredUntilTheUpload)
{
    mHelper->logData(record("Caf\xC3\xA9 & Bar = good + 100%"));
    advance(30.0);
    mHelper->logData(record("second"));
    advance(29.9);
    EXPECT_TRUE(forms().empty()) << "uploaded before 60 s had passed";
    // The upload comes due within the next 0.2 s of the loops' wall clock.
    const double dueAfter =
        std::chrono::duration<double>(platform::VirtualClock::wallNow().time_since_epoch()).count();
    advance(0.2);
    ASSERT_TRUE(completion());

    const std::vector<json> received = forms();
    ASSERT_EQ(received.size(), 1u);
    const json& upload = received[0];
    ASSERT_TRUE(upload["form"].is_object()) << "not a strict form: " << upload.dump();
    std::vector<std::string> fields;
    for (const auto& [name, values] : upload["form"].items()) {
        fields.push_back(name);
        EXPECT_EQ(values.size(), 1u) << name;
    }
    EXPECT_EQ(fields, (std::vector<std::string>{"compress", "hash", "log", "sdk_timestamp"}));
    const std::string logText = upload["form"]["log"][0];
    EXPECT_EQ(names(json::parse(logText)),
              (std::vector<std::string>{"Caf\xC3\xA9 & Bar = good + 100%", "second"}));
    EXPECT_EQ(upload["form"]["hash"][0], ZQRCryptography::sha1(logText + mscKey));
    EXPECT_EQ(upload["form"]["compress"][0], "false");
    const std::string timestamp = upload["form"]["sdk_timestamp"][0];
    EXPECT_TRUE(std::regex_match(timestamp, std::regex(R"(\d+\.\d{6})"))) << timestamp;
    EXPECT_GE(std::stod(timestamp), dueAfter - 1e-6);
    EXPECT_LE(std::stod(timestamp), dueAfter + 0.2 + 1e-6);
    EXPECT_EQ(upload["headers"]["Content-Type"], "application/x-www-form-urlencoded charset=utf-8");
    EXPECT_EQ(upload["headers"]["Content-Length"], std::to_string(upload["length"].get<int>()));
    EXPECT_EQ(upload["path"], "/stats.json");
    EXPECT_TRUE(storedNames().empty());
    EXPECT_EQ(mHelper->getSendDelayInterval(), 60.0);
}

// A 500 keeps the records but drops those more than seven days old and those that are not JSON; the next
// upload waits 900 s after the next record, and a success brings the delay back to 60 s.
TEST_F(StatisticsUpload, AFailureWaitsLongerAndPurgesRecordsOlderThanSevenDays)
{
    const std::int64_t now = wallSeconds();
    ASSERT_TRUE(mStore->insert(record("eight days", now - 8 * 86400).dump()));
    ASSERT_TRUE(mStore->insert(record("just too old", now - 604801).dump()));
    ASSERT_TRUE(mStore->insert("not json"));
    ASSERT_TRUE(mStore->insert(json{{"type", "no timestamp"}}.dump()));
    ASSERT_TRUE(mStore->insert(record("six days", now - 6 * 86400).dump()));
    failWith(500);
    mHelper->logData(record("fresh"));
    advance(60.5);
    ASSERT_TRUE(completion());
    ASSERT_EQ(forms().size(), 1u);
    EXPECT_EQ(mHelper->getSendDelayInterval(), 900.0);
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"six days", "fresh"}));

    succeed();
    mHelper->logData(record("after the failure"));
    advance(899.0);
    EXPECT_EQ(forms().size(), 1u) << "uploaded again before 900 s";
    advance(2.0);
    ASSERT_TRUE(completion());
    ASSERT_EQ(forms().size(), 2u);
    EXPECT_EQ(names(log(forms()[1])), (std::vector<std::string>{"six days", "fresh", "after the failure"}));
    EXPECT_TRUE(storedNames().empty());
    EXPECT_EQ(mHelper->getSendDelayInterval(), 60.0);
}

// {"error": 0} deletes the rows that upload carried and nothing else: a record stored while the request was
// under way stays, and goes with the upload that the next record schedules.
TEST_F(StatisticsUpload, AnAcknowledgementDeletesExactlyTheRowsSent)
{
    mHelper->logData(record("a"));
    mHelper->logData(record("b"));
    mHelper->sendData();
    // The completion is handed to the main loop, which has not run yet: the request is under way.
    mHelper->logData(record("during the request"));
    ASSERT_TRUE(completion());
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"during the request"}));
    EXPECT_FALSE(mHelper->isSendingData());

    mHelper->logData(record("next"));
    advance(60.5);
    ASSERT_TRUE(completion());
    ASSERT_EQ(forms().size(), 2u);
    EXPECT_EQ(names(log(forms()[0])), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(names(log(forms()[1])), (std::vector<std::string>{"during the request", "next"}));
    EXPECT_TRUE(storedNames().empty());
}

// After two failed uploads the third, acknowledged, deletes each row it carried once, and only those: the
// purge of the first failure freed the highest row id, which a record stored during the third request takes
// again, and that record must survive the acknowledgement.
TEST_F(StatisticsUpload, TwoFailuresThenASuccessDeleteEachRowOnce)
{
    mHelper->logData(record("a"));
    mHelper->logData(record("b"));
    const auto purged = mStore->insert(record("old", wallSeconds() - 700000).dump());
    ASSERT_TRUE(purged);
    failWith(500);
    for (int attempt = 0; attempt < 2; ++attempt) {
        mHelper->sendData();
        ASSERT_TRUE(completion());
    }
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"a", "b"}));

    succeed();
    mHelper->sendData();
    const auto reused = mStore->insert(record("stored during the third request").dump());
    ASSERT_TRUE(reused);
    ASSERT_EQ(*reused, *purged) << "the fixture relies on SQLite handing out the freed row id again";
    ASSERT_TRUE(completion());

    const std::vector<json> received = forms();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(names(log(received[0])), (std::vector<std::string>{"a", "b", "old"}));
    EXPECT_EQ(names(log(received[1])), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(names(log(received[2])), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"stored during the third request"}));
}

// Only a 200 with a JSON object whose "error" is below 1 acknowledges; any other answer keeps every record,
// and a 200 of any kind sets the delay back to 60 s.
TEST_F(StatisticsUpload, OnlyAnObjectWithoutErrorAcknowledges)
{
    struct Case
    {
        const char* mReply;
        bool mAcknowledged;
    };
    const Case cases[] = {{R"({"error": 0})", true},   {"{}", true},   {R"({"error": "0"})", true},
                          {"not json", false},         {"[0]", false}, {R"({"error": 1})", false},
                          {R"({"error": "2"})", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mReply);
        reply(c.mReply);
        mHelper->logData(record(c.mReply));
        mHelper->sendData();
        ASSERT_TRUE(completion());
        EXPECT_EQ(mStore->count(), c.mAcknowledged ? 0 : 1);
        EXPECT_EQ(mHelper->getSendDelayInterval(), 60.0);
        for (const auto& row : mStore->fetchAll())
            mStore->remove({row.mId});
    }
}

// The records hold the user's locations: they go encrypted, or in the clear to this machine only.
TEST(StatisticsEndpointAddress, HttpsOrThisMachineOnly)
{
    ZQRStatisticsHelper helper(std::make_shared<platform::StatisticsStore>(""));
    struct Case
    {
        const char* mURL;
        bool mAccepted;
    };
    const Case cases[] = {{"https://stats.example.org/stats/SDKStatLogger.php", true},
                          {"http://127.0.0.1:8080/stats", true},
                          {"http://localhost/stats", true},
                          {"http://[::1]:81/stats", true},
                          {"http://stats.example.org/stats", false},
                          {"http://127.0.0.1.example.org/stats", false},
                          {"http://localhost@example.org/stats", false},
                          {"http://[::1].example.org/", false},
                          {"ftp://127.0.0.1/stats", false},
                          {"https://", false},
                          {"", false}};
    const std::string initial = helper.getServerURL();
    EXPECT_EQ(initial.rfind("https://", 0), 0u) << initial;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mURL);
        ASSERT_TRUE(helper.setServerURL(initial));
        EXPECT_EQ(helper.setServerURL(c.mURL), c.mAccepted);
        EXPECT_EQ(helper.getServerURL(), c.mAccepted ? c.mURL : initial);
    }
    EXPECT_EQ(helper.getHashKey().size(), 21u);
    EXPECT_FALSE(helper.setHashKey(""));
}
