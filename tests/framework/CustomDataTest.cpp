// A map's custom data against a map server on 127.0.0.1: what loading asks for and stores, that loading
// always goes on, the errors a host fetch hears, and that every callback comes on the main thread.
#include "framework/ZQRError.h"
#include "framework/ZQRMapDescriptor.h"
#include "framework/ZQRMapView.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/storage/Paths.h"
#include "sdk/bundles/ZQRBundleReadySignal.h"
#include "sdk/bundles/ZQRLoadCustomDataSignal.h"
#include "sdk/bundles/ZQRMapDescriptorReader.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/places/ZQRCustomDataManager.h"
#include "sdk/utilities/ZQRFiles.h"
#include "sdk/utilities/ZQRHttpLimits.h"

#include "support/LocalHttpServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using nlohmann::json;
using platform::RunLoop;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// The hash names the folder below the server's root. A map's element carries it as
// customData_hash, which is how the manager comes to ask for the paths below.
const std::string kHash = "cd0123";
const std::string kBundleID = "venue-bundle";
// The leading slash lets the same string serve as the file's path below the root, the key of a
// scripted status and the path expected in the request log.
const std::string kDescriptorPath = "/" + kHash + "/descriptor.json";
const std::string kDataPath = "/" + kHash + "/data.json";

// A file that is empty or cannot be opened gives an empty string. Binary mode keeps the bytes as
// they are on every platform.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The map server's tree for the custom data, its request log and scripted statuses; the SDK's folders in
// the test's own.
class CustomDataServer
{
public:
    // The SDK's folders are redirected before a Manager exists, so its files and stored versions
    // land in the test's directory. The first documents, with timestamp 5, are written before the
    // server starts.
    CustomDataServer()
        : mRoot(mDir.file("server")), mLog(mDir.file("requests.log")), mScript(mDir.file("statuses.json"))
    {
        platform::setApplicationSupportDirectory(mDir.file("support"));
        platform::setPreferencesDirectory(mDir.file("preferences"));
        platform::setCachesDirectory(mDir.file("caches"));
        fs::create_directories(mRoot + "/" + kHash);
        serve(5, R"({"greeting": "hello"})");
        mServer = std::make_unique<LocalHttpServer>(mRoot, LocalHttpServer::Control{mLog, mScript});
    }
    // The server is destroyed before the folder settings change. The temporary directory is a
    // member, so it outlives this whole body.
    ~CustomDataServer()
    {
        mServer.reset();
        platform::setApplicationSupportDirectory("");
        platform::setPreferencesDirectory("");
        platform::setCachesDirectory("");
    }

    std::string url() const { return mServer->url(""); }
    // The descriptor list with one descriptor of that timestamp naming data.json, and data.json itself.
    void serve(int64_t timestamp, const std::string& data)
    {
        // The extra braces make "maps" an array holding one object. The stream is a temporary,
        // closed at the end of the statement, so the text is on disk before a later request can
        // ask for it.
        std::ofstream(mRoot + kDescriptorPath, std::ios::trunc)
            << json{{"version", "1"}, {"maps", {{{"timestamp", timestamp}, {"path", "data.json"}}}}}.dump();
        std::ofstream(mRoot + kDataPath, std::ios::trunc) << data;
    }
    // Writes the list as given and leaves data.json alone, for bodies that serve() cannot produce,
    // such as an empty list.
    void serveDescriptorBody(const std::string& body)
    {
        std::ofstream(mRoot + kDescriptorPath, std::ios::trunc) << body;
    }
    // Each call replaces the whole script, so statuses do not add up; an empty object ends the
    // earlier ones.
    void script(const json& statuses) { std::ofstream(mScript, std::ios::trunc) << statuses.dump(); }
    // The paths asked for since the last call (queries cut), in order.
    Strings takeRequests()
    {
        Strings paths;
        std::ifstream in(mLog);
        // What follows the first space is the path, and it is cut at the question mark: "GET
        // /a/b.json?v=1" gives "/a/b.json". Without a question mark find() returns npos and the
        // path is kept whole.
        for (std::string line; std::getline(in, line);) {
            const std::string path = line.substr(line.find(' ') + 1);
            paths.push_back(path.substr(0, path.find('?')));
        }
        in.close();
        // Opening with trunc empties the log, so the next call reports only what comes after this
        // one.
        std::ofstream(mLog, std::ios::trunc);
        return paths;
    }

private:
    // Has to stay first: the three paths are initialised from it, and members are initialised in
    // the order of declaration.
    TempDir mDir;
    std::string mRoot;
    std::string mLog;
    std::string mScript;
    std::unique_ptr<LocalHttpServer> mServer;
};

// A map view's custom data manager, alone in its machine, with the map server set (or none).
struct Manager
{
    // The view is made without loading a map, and the machine gets a single component and no
    // transitions. The manager therefore acts only on the signals and calls that a test sends it.
    explicit Manager(const std::string& serverURL)
        : mView(ZQRMapView::WithoutLoad{}),
          mMachine(&mView, json{{"machine", {{"initialState", "updateBundle"}, {"transitions", json::object()}}},
                                {"components",
                                 {{{"class", "ZQRCustomDataManager"},
                                   {"id", "customDataManager"},
                                   {"handles", {{{"signal", "LoadCustomData"}}}}}}}})
    {
        mManager = std::dynamic_pointer_cast<ZQRCustomDataManager>(mMachine.getComponent("customDataManager"));
        mManager->setMapServerURL(serverURL);
        // Only notifications sent for this view are counted. The manager's "this" is the observer
        // key, and the destructor needs the same key to unregister.
        platform::NotificationCenter::defaultCenter().addObserver(
            this, "BundleReady", static_cast<const void*>(&mView), [this](const platform::Notification& n) {
                const auto ready =
                    std::dynamic_pointer_cast<const ZQRBundleReadySignal>(ZQRSignal::getSignal(n.mUserInfo));
                mReady.push_back(ready->getMBundleID());
                // One call on another thread turns the flag false for good, as later calls only
                // add to the conjunction.
                mReadyOnMainThread = mReadyOnMainThread && std::this_thread::get_id() == mMainThread;
            });
    }
    // The handler captures "this", so it must be gone before the members are.
    ~Manager() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

    // Posts what the bundle selector posts for a map with custom data; waits for loading to go on.
    void load()
    {
        // The element's timestamp is not the version that gets stored: after a first load that is
        // 5, taken from the server's descriptor.
        const json element = {{"timestamp", 1}, {"customData_hash", kHash}};
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRLoadCustomDataSignal>(
                nullptr, std::make_shared<ZQRMapDescriptor>(ZQRMapDescriptorReader::read(&element)), kBundleID,
                ZQRCustomDataManager::customDataFolder(kBundleID)),
            &mView);
        // The notification is posted asynchronously, so nothing happens until the main loop runs.
        // Waiting ends at the first BundleReady or after 20 seconds.
        RunLoop::main().runUntil([&] { return !mReady.empty(); }, std::chrono::seconds(20));
        // Lets a surplus BundleReady arrive as well, so that comparing mReady with a single ID
        // also catches duplicates.
        RunLoop::main().runUntilIdle();
    }

    // A host fetch: "success", or the error's code and text, or "" when neither callback came.
    std::string fetch()
    {
        std::string outcome;
        int calls = 0;
        bool onMainThread = true;
        // Both callbacks write to fetch's locals by reference, so they have to run before it
        // returns.
        mManager->fetchCustomDataWithSuccessBlock(
            [&] {
                ++calls;
                onMainThread = onMainThread && std::this_thread::get_id() == mMainThread;
                outcome = "success";
            },
            [&](const ZQRError& error) {
                ++calls;
                onMainThread = onMainThread && std::this_thread::get_id() == mMainThread;
                outcome = std::to_string(error.mCode) + " " + error.mReason;
            });
        // When neither callback comes, the full three seconds pass and the outcome stays empty.
        RunLoop::main().runUntil([&] { return calls > 0; }, std::chrono::seconds(3));
        RunLoop::main().runUntilIdle();
        // Zero calls are allowed, because silence is the expected outcome when there is no server
        // address.
        EXPECT_LE(calls, 1);
        EXPECT_TRUE(onMainThread);
        return outcome;
    }

    // Taken from the thread that builds the Manager, which is the one that later runs the main
    // loop.
    std::thread::id mMainThread = std::this_thread::get_id();
    // Declared before the machine, which is given its address on construction and is destroyed
    // first.
    ZQRMapView mView;
    ZQRStateMachine mMachine;
    std::shared_ptr<ZQRCustomDataManager> mManager;
    Strings mReady;
    // Also true when no signal came at all, so it means something only together with mReady.
    bool mReadyOnMainThread = true;
};

} // namespace

// The steps build on each other: each starts from the file and version the one before left on
// disk, so their order matters. Each gets a new Manager, so nothing kept in memory carries over.
TEST(CustomData, LoadingFetchesStoresAndAlwaysGoesOn)
{
    CustomDataServer server;
    const std::string file = ZQRCustomDataManager::customDataPath(kBundleID);
    const struct
    {
        const char* mWhat;
        std::function<void(Manager& manager)> mPrepare;
        bool mNoServer;
        Strings mRequests;
        // The file's content afterwards ("" for none) and the stored version.
        std::string mFile;
        std::optional<int64_t> mVersion;
    } steps[] = {
        {"first load", [](Manager&) {}, false, {kDescriptorPath, kDataPath}, R"({"greeting": "hello"})", 5},
        {"second load, nothing newer", [](Manager&) {}, false, {kDescriptorPath}, R"({"greeting": "hello"})", 5},
        {"stored version but the file deleted",
         [&](Manager&) { fs::remove(file); },
         false,
         {kDescriptorPath, kDataPath},
         R"({"greeting": "hello"})",
         5},
        {"a newer document on the server",
         [&](Manager&) { server.serve(6, R"({"greeting": "again"})"); },
         false,
         {kDescriptorPath, kDataPath},
         R"({"greeting": "again"})",
         6},
        {"the version forgotten, the file still there",
         [](Manager& m) { m.mManager->deleteCustomDataWithIdentifier(kBundleID); },
         false,
         {kDescriptorPath, kDataPath},
         R"({"greeting": "again"})",
         6},
        {"the descriptor answered 404",
         [&](Manager&) {
             // Only the descriptor fails. The data is then not asked for, and the older file and
             // version 6 stay as they are.
             server.script({{kDescriptorPath, 404}});
         },
         false,
         {kDescriptorPath},
         R"({"greeting": "again"})",
         6},
        {"no server address",
         [&](Manager&) { server.script(json::object()); },
         true,
         {},
         R"({"greeting": "again"})",
         6},
        // A file where the map's cache folder should be: the write fails, so no version may say it is there.
        {"an unwritable cache folder",
         [&](Manager& m) {
             // Version 6 from the earlier steps is dropped first, so a version found afterwards
             // could only come from this load.
             m.mManager->deleteCustomDataWithIdentifier(kBundleID);
             fs::remove_all(ZQRCustomDataManager::customDataFolder(kBundleID));
             std::ofstream(ZQRCustomDataManager::customDataFolder(kBundleID)) << "in the way";
         },
         false,
         {kDescriptorPath, kDataPath},
         "",
         std::nullopt},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.mWhat);
        // The Manager is built before the preparation runs, because some preparations call it.
        Manager manager(step.mNoServer ? std::string() : server.url());
        step.mPrepare(manager);
        manager.load();
        // Loading announces the bundle exactly once in every step, including those with a 404, no
        // server address or a failed write.
        EXPECT_EQ(manager.mReady, Strings{kBundleID});
        EXPECT_TRUE(manager.mReadyOnMainThread);
        EXPECT_EQ(server.takeRequests(), step.mRequests);
        // A missing file counts as empty content, which is what the last step expects.
        EXPECT_EQ(fs::is_regular_file(file) ? readText(file) : std::string(), step.mFile);
        EXPECT_EQ(ZQRCustomDataManager::storedVersion(kBundleID), step.mVersion);
        // This also covers the steps that downloaded nothing: the file from an earlier load must
        // still be readable through the new Manager.
        if (!step.mFile.empty()) {
            const std::shared_ptr<const json> read = manager.mManager->getCustomDataObject();
            ASSERT_TRUE(read);
            // Parsed values are compared, so spacing and key order do not matter.
            EXPECT_EQ(*read, json::parse(step.mFile));
            // Read once after each download, then kept.
            EXPECT_EQ(manager.mManager->getCustomDataObject(), read);
            // What the host gets: the same data as JSON text.
            const std::optional<std::string> text = manager.mManager->getCustomData();
            ASSERT_TRUE(text);
            EXPECT_EQ(json::parse(*text), *read);
        }
    }
}

TEST(CustomData, AHostFetchHearsOnceOnTheMainThread)
{
    CustomDataServer server;
    // The cases share one server and run in order. The scripted status, the served files and the
    // stored version all last until a later case changes them.
    const struct
    {
        const char* mWhat;
        std::function<void()> mPrepare;
        bool mNoServer;
        std::string mOutcome;
    } cases[] = {
        {"a first download", [] {}, false, "success"},
        {"up to date", [] {}, false, "success"},
        {"descriptor 404",
         [&] {
             server.script({{kDescriptorPath, 404}});
         },
         false, "5 Bad response from server downloading descriptor, HTTP response: 404"},
        {"no descriptor list",
         [&] {
             server.script(json::object());
             // The list is valid JSON but empty, so the failure is the missing descriptor and not
             // a bad response.
             server.serveDescriptorBody(R"({"maps": []})");
         },
         false, "7 No valid descriptor"},
        {"data 500",
         [&] {
             // Timestamp 9 is newer than the stored version. Otherwise the descriptor alone would
             // settle the fetch and the scripted 500 for the data would never be met.
             server.serve(9, "{}");
             server.script({{kDataPath, 500}});
         },
         false, "9 Bad response from server downloading json, HTTP response: 500"},
        {"no server address", [] {}, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        c.mPrepare();
        Manager manager(server.url());
        // The map's descriptor comes with loading; the host fetches afterwards.
        manager.load();
        // The address is taken away only after loading, so the manager already knows the map's
        // descriptor when the host asks.
        if (c.mNoServer)
            manager.mManager->setMapServerURL("");
        server.takeRequests();
        EXPECT_EQ(manager.fetch(), c.mOutcome);
    }

    // The data arrives but cannot be stored (a file where the map's cache folder should be): the host hears
    // the file system's error, once, and no success.
    {
        // Ends the scripted 500. Timestamp 10 is again newer than what is stored, so the data is
        // wanted.
        server.script(json::object());
        server.serve(10, R"({"greeting": "blocked"})");
        Manager manager(server.url());
        fs::remove_all(ZQRCustomDataManager::customDataFolder(kBundleID));
        std::ofstream(ZQRCustomDataManager::customDataFolder(kBundleID)) << "in the way";
        // This load meets the blocked folder too and stores nothing, so the fetch below has to ask
        // for both documents again.
        manager.load();
        server.takeRequests();
        const std::string outcome = manager.fetch();
        EXPECT_EQ(server.takeRequests(), (Strings{kDescriptorPath, kDataPath}));
        EXPECT_NE(outcome, "success");
        EXPECT_NE(outcome, "");
        // The message's wording is the system's, so only the folder's path is looked for in it.
        EXPECT_NE(outcome.find(ZQRCustomDataManager::customDataFolder(kBundleID)), std::string::npos) << outcome;
        // Removes the plain file so that the folder can be created there again.
        fs::remove(ZQRCustomDataManager::customDataFolder(kBundleID));
    }

    // No answer at all: a transport error.
    Manager unreachable("http://127.0.0.1:1/");
    unreachable.load();
    // Loading goes on without an answer, too.
    EXPECT_EQ(unreachable.mReady, Strings{kBundleID});
    EXPECT_EQ(unreachable.fetch(), "2 Network problem downloading descriptor");
}

// A server that drips its answers passes the transport's stall rule; each kind's deadline ends the request
// and loading goes on.
TEST(CustomData, ADrippingServerIsGivenUpAtTheKindsDeadline)
{
    CustomDataServer server;
    for (const ZQRHttpLimits::Kind kind : {ZQRHttpLimits::eDescriptor, ZQRHttpLimits::eCustomData})
        ZQRHttpLimits::set(kind, ZQRHttpLimits::Limit{1, 1, 1});
    // The first case puts "drip" into the base address, so the descriptor itself is slow. The
    // second gets its descriptor at once, and the path named there leads the data request to the
    // dripping part.
    const struct
    {
        const char* mWhat;
        std::string mServerURL;
        std::string mOutcome;
    } cases[] = {
        {"the descriptor", server.url() + "drip", "2 Network problem downloading descriptor"},
        {"the data", server.url(), "11 Network problem downloading json"},
    };
    server.serveDescriptorBody(
        json{{"version", "1"}, {"maps", {{{"timestamp", 30}, {"path", "drip/data.json"}}}}}.dump());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        Manager manager(c.mServerURL);
        // The time covers both the load and the fetch, each of which runs into one deadline, so
        // about two seconds are expected against the limit of ten.
        const auto start = std::chrono::steady_clock::now();
        manager.load();
        EXPECT_EQ(manager.mReady, Strings{kBundleID});
        EXPECT_EQ(manager.fetch(), c.mOutcome);
        // Each request ends after a second; without a deadline the first ran for the server's whole minute.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    }
    // The limits are static and would otherwise hold for later tests. The checks above are all
    // EXPECT, which do not return early, so this line is reached when one fails.
    ZQRHttpLimits::reset();
}

TEST(CustomData, OverlappingFetchesEachHearTheirOwnOutcome)
{
    CustomDataServer server;
    Manager manager(server.url());
    manager.load();
    // With the version forgotten and a new document served, the fetches have something to
    // download.
    manager.mManager->deleteCustomDataWithIdentifier(kBundleID);
    server.serve(8, R"({"n": 8})");
    server.takeRequests();
    int successes = 0;
    int failures = 0;
    // All three start before the loop runs again, so they overlap. Each brings its own callbacks
    // and must be answered through them, even if they share a download.
    for (int i = 0; i < 3; ++i)
        manager.mManager->fetchCustomDataWithSuccessBlock([&] { ++successes; },
                                                          [&](const ZQRError&) { ++failures; });
    RunLoop::main().runUntil([&] { return successes + failures == 3; }, std::chrono::seconds(10));
    // Gives a surplus callback time to arrive, which the exact counts below would then show.
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(successes, 3);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(ZQRCustomDataManager::storedVersion(kBundleID), 8);
    // The object is the new document and not the greeting that the first load stored.
    EXPECT_EQ(*manager.mManager->getCustomDataObject(), json::parse(R"({"n": 8})"));
}
