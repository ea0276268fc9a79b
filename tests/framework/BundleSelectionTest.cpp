#include "framework/ZQRError.h"
#include "framework/ZQRMapDescriptor.h"
#include "framework/ZQRMapView.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/storage/Paths.h"
#include "platform/text/Localization.h"
#include "platform/views/Alert.h"
#include "sdk/bundles/ZQRBundleFactory.h"
#include "sdk/bundles/ZQRBundleManifest.h"
#include "sdk/bundles/ZQRBundleReadySignal.h"
#include "sdk/bundles/ZQRLoadCustomDataSignal.h"
#include "sdk/framework/ZQRErrorSignal.h"
#include "sdk/framework/ZQRSignal.h"
#include "sdk/framework/ZQRStateClass.h"
#include "sdk/framework/ZQRStateSignal.h"
#include "sdk/utilities/ZQRCryptography.h"
#include "sdk/utilities/ZQRFiles.h"

#include "support/AppFolders.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

const std::string kHash = QX_SAMPLE_MAP_HASH;
const std::string kArchive = kHash + "-1.zip";
const std::string kNewerArchive = kHash + "-2.zip";

// Archives of the tests are made by python3's zipfile from the build's server tree, never by the SDK:
// "newer" copies the sample's archive with its descriptor stamped 2 and a marker file added.
const char* const kArchiveTool = R"PY(
import json, sys, zipfile
kind = sys.argv[1]
if kind == "newer":
    source, target = sys.argv[2], sys.argv[3]
    with zipfile.ZipFile(source) as old, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as new:
        for info in old.infolist():
            data = old.read(info.filename)
            if info.filename.endswith("/descriptor.json"):
                descriptor = json.loads(data)
                descriptor["maps"][0]["timestamp"] = 2
                descriptor["maps"][0]["zip_file"] = sys.argv[4]
                data = json.dumps(descriptor).encode()
            new.writestr(info.filename, data)
        new.writestr("config/only-in-2.txt", "2")
elif kind == "variant":
    # The sample's archive changed as a hostile or broken server would: its own descriptor claiming the
    # far future, the configuration twice (the later garbage), a configuration or a database that is garbage,
    # a database of another schema.
    source, target, change = sys.argv[2], sys.argv[3], sys.argv[4]
    with zipfile.ZipFile(source) as old, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as new:
        for info in old.infolist():
            data = old.read(info.filename)
            if info.filename.endswith("/descriptor.json") and change == "pinned":
                descriptor = json.loads(data)
                descriptor["maps"][0]["timestamp"] = 2**63 - 1
                data = json.dumps(descriptor).encode()
            if info.filename.endswith("/qx_config.xml") and change == "badconfig":
                data = b"<qxconfig"
            if info.filename.endswith("/map.db") and change == "baddb":
                data = b"SQLite format 3\x00" + b"\xff" * 4096
            if info.filename.endswith("/map.db") and change == "nofloors":
                import os, sqlite3, tempfile
                handle, path = tempfile.mkstemp()
                os.close(handle)
                connection = sqlite3.connect(path)
                connection.execute("CREATE TABLE notes(a TEXT)")
                connection.commit()
                connection.close()
                with open(path, "rb") as database:
                    data = database.read()
                os.remove(path)
            new.writestr(info.filename, data)
        if change == "twice":
            new.writestr("config/qx_config.xml", b"\x00garbage" * 100)
)PY";

// What one selection announced, as the map view's notifications carried it.
struct Outcome
{
    std::string mName;
    std::shared_ptr<const ZQRSignal> mSignal;
};

// One map server on 127.0.0.1 serving a copy of the build's server tree for the sample venue, with a request
// log and scripted statuses; reset() serves that copy again, unscripted, with an empty log.
class MapServer
{
public:
    explicit MapServer(const TempDir& dir)
        : mRoot(dir.file("server")), mLog(dir.file("requests.log")), mScript(dir.file("statuses.json")),
          mOriginal(dir.file("descriptor.json"))
    {
        fs::create_directories(mRoot);
        fs::copy(fs::path(QX_SAMPLE_SERVER_DIR) / kHash, fs::path(mRoot) / kHash);
        fs::copy_file(folder() + "/descriptor.json", mOriginal);
        mServer = std::make_unique<LocalHttpServer>(mRoot, LocalHttpServer::Control{mLog, mScript});
    }

    std::string url() const { return mServer->url(""); }
    std::string folder() const { return mRoot + "/" + kHash; }

    void reset()
    {
        fs::copy_file(mOriginal, folder() + "/descriptor.json", fs::copy_options::overwrite_existing);
        script(json::object());
        std::ofstream(mLog, std::ios::trunc);
    }
    // The served descriptor's only map, changed by `change`.
    void editDescriptor(const std::function<void(json& map)>& change)
    {
        const std::string path = folder() + "/descriptor.json";
        json descriptor = json::parse(readFile(path));
        change(descriptor["maps"][0]);
        std::ofstream(path, std::ios::trunc) << descriptor.dump();
    }
    // Serves a copy stamped 2 with a marker file as the newest (made once).
    void serveNewerCopy(const TempDir& dir)
    {
        if (!fs::exists(folder() + "/" + kNewerArchive)) {
            const std::string tool = dir.write("archives.py", kArchiveTool);
            ASSERT_EQ(std::system(("python3 " + tool + " newer " + folder() + "/" + kArchive + " " + folder() +
                                   "/" + kNewerArchive + " " + kNewerArchive)
                                      .c_str()),
                      0);
        }
        editDescriptor([](json& map) {
            map["timestamp"] = 2;
            map["zip_file"] = kNewerArchive;
        });
    }
    // Serves a variant of the sample's archive (the tool's "variant" kinds) under its own name, offered
    // with this timestamp.
    void serveVariant(const TempDir& dir, const std::string& change, int64_t timestamp)
    {
        const std::string name = kHash + "-" + change + ".zip";
        const std::string tool = dir.write("archives.py", kArchiveTool);
        ASSERT_EQ(std::system(("python3 " + tool + " variant " + folder() + "/" + kArchive + " " + folder() + "/" +
                               name + " " + change)
                                  .c_str()),
                  0);
        editDescriptor([&](json& map) {
            map["timestamp"] = timestamp;
            map["zip_file"] = name;
        });
    }
    // Path (without query) -> status.
    void script(const json& statuses) { std::ofstream(mScript, std::ios::trunc) << statuses.dump(); }

    // The paths requested, each with its query, in order.
    std::vector<std::string> requests() const
    {
        std::vector<std::string> paths;
        std::istringstream log(readFile(mLog));
        for (std::string line; std::getline(log, line);)
            paths.push_back(line.substr(line.find(' ') + 1));
        return paths;
    }
    size_t countRequests(const std::string& file) const
    {
        size_t count = 0;
        for (const std::string& path : requests())
            count += path.rfind("/" + kHash + "/" + file + "?t=", 0) == 0 ? 1 : 0;
        return count;
    }

private:
    std::string mRoot;
    std::string mLog;
    std::string mScript;
    std::string mOriginal;
    std::unique_ptr<LocalHttpServer> mServer;
};

// Temporary roots for the caches, the application support folder and the user defaults; the prompt answered
// by script; the map view's bundle announcements recorded.
class BundleSelection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::setApplicationSupportDirectory(mDir.file("support"));
        platform::setCachesDirectory(mDir.file("caches"));
        platform::setPreferencesDirectory(mDir.file("preferences"));
        platform::setPreferredLanguages({"en"});
        platform::setAlertPresenter([this](const platform::Alert& alert, const platform::AlertAnswer& answer) {
            mAlerts.push_back(alert);
            if (mAnswers.empty()) {
                mUnanswered.push_back(answer);
                return;
            }
            const size_t choice = mAnswers.front();
            mAnswers.erase(mAnswers.begin());
            answer(choice);
        });
    }
    void TearDown() override
    {
        platform::setAlertPresenter(nullptr);
        platform::setPreferredLanguages({});
        platform::setApplicationSupportDirectory("");
        platform::setCachesDirectory("");
        platform::setPreferencesDirectory("");
    }

    // The cache folder of the sample map.
    static std::string cacheFolder()
    {
        return platform::appendPathComponent(ZQRFiles::persistentDirectory(), ZQRCryptography::encrypt(kHash));
    }
    // Unpacks the served archive into the cache folder with the zip tools' unzip, as an earlier download
    // would have.
    static void seedCache(const std::string& archive)
    {
        fs::create_directories(cacheFolder());
        ASSERT_EQ(std::system(("unzip -q -o " + archive + " -d " + cacheFolder()).c_str()), 0);
    }

    // Runs one selection on a new map view with these settings, and waits for its announcement.
    std::vector<Outcome> select(const std::function<void(ZQRMapView&)>& configure)
    {
        return selectTogether(configure, 1)[0];
    }
    // Runs selections on `count` new map views with these settings at once, and waits for each one's
    // announcement.
    std::vector<std::vector<Outcome>> selectTogether(const std::function<void(ZQRMapView&)>& configure,
                                                     size_t count)
    {
        std::vector<std::vector<Outcome>> outcomes(count);
        // The state each view's components last heard of: errors of the loading that follows a ready bundle
        // (state 1 on) are not the selection's.
        std::vector<int64_t> states(count, ZQRStateClass::eUpdateBundle);
        std::vector<std::unique_ptr<ZQRMapView>> views;
        platform::NotificationCenter& centre = platform::NotificationCenter::defaultCenter();
        for (size_t i = 0; i < count; ++i) {
            views.push_back(std::make_unique<ZQRMapView>(platform::Rect{{0, 0}, {320, 480}}));
            const void* view = views.back().get();
            int64_t& state = states[i];
            std::vector<Outcome>& heard = outcomes[i];
            centre.addObserver(&outcomes, "State", view, [&state](const platform::Notification& n) {
                if (const auto signal =
                        std::dynamic_pointer_cast<const ZQRStateSignal>(ZQRSignal::getSignal(n.mUserInfo)))
                    state = signal->getNewState();
            });
            for (const char* name : {"BundleReady", "LoadCustomData", "Error"})
                centre.addObserver(&outcomes, name, view, [&heard, &state](const platform::Notification& n) {
                    if (n.mName == "Error" && state != ZQRStateClass::eUpdateBundle)
                        return;
                    heard.push_back({n.mName, ZQRSignal::getSignal(n.mUserInfo)});
                });
        }
        for (const std::unique_ptr<ZQRMapView>& view : views) {
            configure(*view);
            view->loadMap();
        }
        platform::RunLoop& loop = platform::RunLoop::main();
        loop.runUntil(
            [&] {
                return std::all_of(outcomes.begin(), outcomes.end(),
                                   [](const std::vector<Outcome>& heard) { return !heard.empty(); });
            },
            std::chrono::seconds(30));
        // Anything else they would announce is posted by then; let it arrive.
        loop.runUntilIdle();
        centre.removeObserver(&outcomes);
        return outcomes;
    }

    TempDir mDir;
    std::vector<size_t> mAnswers;
    std::vector<platform::Alert> mAlerts;
    std::vector<platform::AlertAnswer> mUnanswered;
};

const size_t kAccept = 0;
const size_t kRefuse = 1;

std::string noMapText()
{
    return ZQRMapView::localizedString("BundleUpdater.NoHashNoAsset");
}

} // namespace

// The whole selection, from the map view's loadMap to its one announcement, against a real server: which
// copy wins, whether the user is asked and with which text, and what is downloaded.
TEST_F(BundleSelection, TheNewestUsableCopyIsAnnouncedOnce)
{
    enum Server
    {
        eNoServer,
        eLive,
        eStopped
    };
    struct Case
    {
        const char* what;
        bool hash;
        bool cached;
        Server server;
        bool newer;
        json statuses;
        const char* customData;
        bool prompt;
        std::vector<size_t> answers;
        // Expected: the announcement, the announced descriptor's timestamp, the prompt's message key (none:
        // no prompt), how many archives were requested.
        const char* outcome;
        int64_t timestamp;
        const char* message;
        size_t archives;
    };
    const std::string descriptorPath = "/" + kHash + "/descriptor.json";
    const std::string archivePath = "/" + kHash + "/" + kArchive;
    const std::string newerPath = "/" + kHash + "/" + kNewerArchive;
    const Case cases[] = {
        {"nothing set", false, false, eNoServer, false, json(), nullptr, true, {}, "Error", 0, nullptr, 0},
        {"a hash without server or cache",
         true,
         false,
         eNoServer,
         false,
         json(),
         nullptr,
         true,
         {},
         "Error",
         0,
         nullptr,
         0},
        {"the server stopped, a cached copy",
         true,
         true,
         eStopped,
         false,
         json(),
         nullptr,
         true,
         {},
         "BundleReady",
         1,
         nullptr,
         0},
        {"equal timestamps", true, true, eLive, false, json(), nullptr, true, {}, "BundleReady", 1, nullptr, 0},
        {"a newer server copy, refused",
         true,
         true,
         eLive,
         true,
         json(),
         nullptr,
         true,
         {kRefuse},
         "BundleReady",
         1,
         "BundleUpdater.UpdateConfirm",
         0},
        {"a newer server copy, accepted",
         true,
         true,
         eLive,
         true,
         json(),
         nullptr,
         true,
         {kAccept},
         "BundleReady",
         2,
         "BundleUpdater.UpdateConfirm",
         1},
        {"only the server copy, refused",
         true,
         false,
         eLive,
         false,
         json(),
         nullptr,
         true,
         {kRefuse},
         "Error",
         0,
         "BundleUpdater.DownloadConfirm",
         0},
        {"only the server copy, accepted",
         true,
         false,
         eLive,
         false,
         json(),
         nullptr,
         true,
         {kAccept},
         "BundleReady",
         1,
         "BundleUpdater.DownloadConfirm",
         1},
        {"archive 500, a cached copy",
         true,
         true,
         eLive,
         true,
         json{{newerPath, 500}},
         nullptr,
         false,
         {},
         "BundleReady",
         1,
         nullptr,
         1},
        {"archive 500, nothing cached",
         true,
         false,
         eLive,
         false,
         json{{archivePath, 500}},
         nullptr,
         false,
         {},
         "Error",
         0,
         nullptr,
         1},
        {"descriptor 404, a cached copy",
         true,
         true,
         eLive,
         true,
         json{{descriptorPath, 404}},
         nullptr,
         true,
         {},
         "BundleReady",
         1,
         nullptr,
         0},
        {"descriptor 404, nothing cached",
         true,
         false,
         eLive,
         false,
         json{{descriptorPath, 404}},
         nullptr,
         true,
         {},
         "Error",
         0,
         nullptr,
         0},
        {"a custom-data hash",
         true,
         false,
         eLive,
         false,
         json(),
         "cd-1",
         false,
         {},
         "LoadCustomData",
         1,
         nullptr,
         1},
        {"prompt off", true, false, eLive, false, json(), nullptr, false, {}, "BundleReady", 1, nullptr, 1},
    };
    MapServer server(mDir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AppFolders roots;
        mAlerts.clear();
        mAnswers = c.answers;
        server.reset();
        if (c.newer)
            server.serveNewerCopy(mDir);
        if (c.customData)
            server.editDescriptor([&](json& map) { map["customData_hash"] = c.customData; });
        if (!c.statuses.is_null())
            server.script(c.statuses);
        if (c.cached)
            seedCache(std::string(QX_SAMPLE_SERVER_DIR) + "/" + kHash + "/" + kArchive);

        const std::vector<Outcome> outcomes = select([&](ZQRMapView& view) {
            if (c.hash)
                view.setMapHash(kHash);
            view.setMapServerURL(c.server == eLive      ? server.url()
                                 : c.server == eStopped ? "http://127.0.0.1:1/"
                                                        : "");
            view.setPromptUserToDownloadMap(c.prompt);
        });

        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].mName, c.outcome);
        if (std::string(c.outcome) == "Error") {
            const auto error = std::dynamic_pointer_cast<const ZQRErrorSignal>(outcomes[0].mSignal);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->getMessage(), noMapText());
        } else {
            std::shared_ptr<ZQRBundleManifest> manifest;
            std::shared_ptr<ZQRMapDescriptor> descriptor;
            std::string bundleID;
            if (const auto ready = std::dynamic_pointer_cast<const ZQRBundleReadySignal>(outcomes[0].mSignal)) {
                manifest = ready->getMBundleManifest();
                descriptor = ready->getMMapDescriptor();
                bundleID = ready->getMBundleID();
            } else if (const auto load =
                           std::dynamic_pointer_cast<const ZQRLoadCustomDataSignal>(outcomes[0].mSignal)) {
                manifest = load->getMBundleManifest();
                descriptor = load->getMMapDescriptor();
                bundleID = load->getMBundleID();
                EXPECT_EQ(load->getMBundleCachePath(), cacheFolder());
                EXPECT_EQ(descriptor->getCustomDataHash(), c.customData);
            }
            ASSERT_TRUE(manifest && descriptor);
            EXPECT_EQ(bundleID, kHash);
            EXPECT_EQ(manifest->getMBundlePath(), cacheFolder());
            EXPECT_EQ(descriptor->getTimestamp(), c.timestamp);
            EXPECT_TRUE(ZQRFiles::pathExists(cacheFolder() + "/config/qx_config.xml"));
            // A copy stamped 2 was unpacked over the one before.
            EXPECT_EQ(ZQRFiles::pathExists(cacheFolder() + "/config/only-in-2.txt"), c.timestamp == 2);
        }
        ASSERT_EQ(mAlerts.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(mAlerts[0].mTitle, ZQRMapView::localizedString("BundleUpdater.DownloadMap"));
            EXPECT_EQ(mAlerts[0].mMessage, ZQRMapView::localizedString(c.message));
            ASSERT_EQ(mAlerts[0].mActions.size(), 2u);
            EXPECT_EQ(mAlerts[0].mActions[kAccept].mTitle, ZQRMapView::localizedString("Alert.Ok"));
            EXPECT_EQ(mAlerts[0].mActions[kAccept].mStyle, platform::AlertAction::eDefault);
            EXPECT_EQ(mAlerts[0].mActions[kRefuse].mTitle, ZQRMapView::localizedString("Alert.Cancel"));
            EXPECT_EQ(mAlerts[0].mActions[kRefuse].mStyle, platform::AlertAction::eCancel);
        }
        EXPECT_EQ(server.countRequests("descriptor.json"), c.server == eLive ? 1u : 0u);
        EXPECT_EQ(server.countRequests(kArchive) + server.countRequests(kNewerArchive), c.archives);
    }
}

// A downloaded map keeps the access code of its descriptor: the factory stores the manifest, and the next
// selection, offline, finds the cached copy with that code.
TEST_F(BundleSelection, ADownloadedMapIsFoundAgainWithItsAccessCode)
{
    MapServer server(mDir);
    server.editDescriptor([](json& map) { map["secret_code"] = 77; });
    const std::vector<Outcome> first = select([&](ZQRMapView& view) {
        view.setMapHash(kHash);
        view.setMapServerURL(server.url());
        view.setPromptUserToDownloadMap(false);
    });
    ASSERT_EQ(first.size(), 1u);
    const auto downloaded = std::dynamic_pointer_cast<const ZQRBundleReadySignal>(first[0].mSignal);
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(downloaded->getMBundleManifest()->getMSecretCode(), 77);
    const auto stored = std::dynamic_pointer_cast<ZQRBundleManifest>(
        ZQRBundleManifest::loadObjectWithKey(ZQRCryptography::encrypt(kHash)));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->getMSecretCode(), 77);
    EXPECT_EQ(stored->getMBundlePath(), cacheFolder());

    const std::vector<Outcome> second = select([&](ZQRMapView& view) {
        view.setMapHash(kHash);
        view.setMapServerURL("http://127.0.0.1:1/");
    });
    ASSERT_EQ(second.size(), 1u);
    const auto cached = std::dynamic_pointer_cast<const ZQRBundleReadySignal>(second[0].mSignal);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->getMBundleManifest()->getMSecretCode(), 77);
    EXPECT_EQ(cached->getMBundleManifest()->getMBundlePath(), cacheFolder());
    EXPECT_EQ(server.countRequests(kArchive), 1u);
}

// The server URL with or without its trailing "/" gives the same request; each request takes the time anew,
// with its fraction.
TEST_F(BundleSelection, RequestsJoinTheServerURLWithOneSeparatorAndAFreshTime)
{
    MapServer server(mDir);
    seedCache(server.folder() + "/" + kArchive);
    std::string base = server.url();
    ASSERT_EQ(base.back(), '/');
    for (const std::string& url : {base, base.substr(0, base.size() - 1), base + "/"}) {
        const std::vector<Outcome> outcomes = select([&](ZQRMapView& view) {
            view.setMapHash(kHash);
            view.setMapServerURL(url);
        });
        ASSERT_EQ(outcomes.size(), 1u) << url;
    }
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    std::vector<std::string> times;
    for (const std::string& request : requests) {
        const size_t query = request.find("?t=");
        ASSERT_NE(query, std::string::npos) << request;
        EXPECT_EQ(request.substr(0, query), "/" + kHash + "/descriptor.json");
        times.push_back(request.substr(query + 3));
        EXPECT_NE(times.back().find('.'), std::string::npos) << "seconds with their fraction: " << request;
        EXPECT_GT(std::stod(times.back()), 1.7e9);
    }
    EXPECT_NE(times[0], times[1]);
    EXPECT_NE(times[1], times[2]);
}

// A shipped map: an absolute map path is used as it is, a relative one below the application's resource
// folder; its manifest has the host's access code. A path that names no map folder ends in the no-map error.
TEST_F(BundleSelection, AShippedMapIsReadInPlace)
{
    const fs::path bundle = fs::path(QX_SAMPLE_BUNDLE_DIR).parent_path();
    struct Case
    {
        const char* what;
        std::string resourceFolder;
        std::string mapPath;
        std::string root;
    };
    const Case cases[] = {
        {"an absolute path", "", bundle.string(), bundle.string()},
        {"a relative path", bundle.parent_path().string(), bundle.filename().string(), bundle.string()},
        {"no map folder", "", mDir.file("nowhere"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.resourceFolder.empty())
            unsetenv("QX_APP_RESOURCE_DIR");
        else
            setenv("QX_APP_RESOURCE_DIR", c.resourceFolder.c_str(), 1);
        const std::vector<Outcome> outcomes = select([&](ZQRMapView& view) {
            view.setMapPath(c.mapPath);
            view.setMapSecretCode(-5);
        });
        unsetenv("QX_APP_RESOURCE_DIR");
        ASSERT_EQ(outcomes.size(), 1u);
        if (c.root.empty()) {
            EXPECT_EQ(outcomes[0].mName, "Error");
            continue;
        }
        const auto ready = std::dynamic_pointer_cast<const ZQRBundleReadySignal>(outcomes[0].mSignal);
        ASSERT_TRUE(ready);
        EXPECT_EQ(ready->getMBundleID(), c.mapPath);
        EXPECT_EQ(ready->getMBundleManifest()->getMBundlePath(), c.root);
        EXPECT_EQ(ready->getMBundleManifest()->getMSecretCode(), -5);
        EXPECT_EQ(ready->getMMapDescriptor()->getName(), "Sample Venue");
    }
    EXPECT_TRUE(mAlerts.empty());
}

// The two cache operations of the bundle interface: a never-downloaded map has no descriptor; reading a cached
// one changes nothing on disk; deleting needs a hash and an existing folder, and only a removed folder takes
// its stored manifest with it.
TEST_F(BundleSelection, CachedCopiesAreReadAndDeletedByTheirHash)
{
    ZQRBundleFactory factory(nullptr, json::object());
    EXPECT_FALSE(factory.getCachedMapDescriptorWithIdentifier(""));
    EXPECT_FALSE(factory.getCachedMapDescriptorWithIdentifier(kHash));

    ZQRError error;
    EXPECT_FALSE(factory.deleteCachedMapWithIdentifier("", &error));
    EXPECT_EQ(error.mDomain, ZQRError::sdkDomain());
    EXPECT_EQ(error.mCode, 1);
    EXPECT_EQ(error.mReason, "Invalid map hash");
    EXPECT_FALSE(factory.deleteCachedMapWithIdentifier("", nullptr));

    const std::string key = ZQRCryptography::encrypt(kHash);
    ZQRBundleManifest::saveObject(ZQRBundleManifest(cacheFolder(), 9), key);
    error = ZQRError();
    EXPECT_FALSE(factory.deleteCachedMapWithIdentifier(kHash, &error));
    EXPECT_NE(error.mDomain, ZQRError::sdkDomain());
    EXPECT_NE(error.mCode, 0);
    EXPECT_TRUE(ZQRBundleManifest::loadObjectWithKey(key)) << "the manifest stays while its folder could not go";

    seedCache(std::string(QX_SAMPLE_SERVER_DIR) + "/" + kHash + "/" + kArchive);
    std::vector<std::string> before;
    for (const auto& entry : fs::recursive_directory_iterator(ZQRFiles::persistentDirectory()))
        before.push_back(entry.path().string() +
                         std::to_string(fs::last_write_time(entry.path()).time_since_epoch().count()));
    const std::shared_ptr<ZQRMapDescriptor> descriptor = factory.getCachedMapDescriptorWithIdentifier(kHash);
    ASSERT_TRUE(descriptor);
    EXPECT_EQ(descriptor->getName(), "Sample Venue");
    EXPECT_EQ(descriptor->getTimestamp(), 1);
    std::vector<std::string> after;
    for (const auto& entry : fs::recursive_directory_iterator(ZQRFiles::persistentDirectory()))
        after.push_back(entry.path().string() +
                        std::to_string(fs::last_write_time(entry.path()).time_since_epoch().count()));
    EXPECT_EQ(before, after);

    EXPECT_TRUE(factory.deleteCachedMapWithIdentifier(kHash, &error));
    EXPECT_FALSE(ZQRFiles::pathExists(cacheFolder()));
    EXPECT_FALSE(ZQRBundleManifest::loadObjectWithKey(key));
    EXPECT_FALSE(factory.getCachedMapDescriptorWithIdentifier(kHash));
}

// Unloading the map releases its selector: a prompt of the old selection answered afterwards announces
// nothing, and the next selection announces once.
TEST_F(BundleSelection, AnUnloadedSelectionAnnouncesNothing)
{
    MapServer server(mDir);
    std::vector<Outcome> outcomes;
    ZQRMapView view(platform::Rect{{0, 0}, {320, 480}});
    // Errors of the loading that follows a ready bundle are not the selection's.
    int64_t state = ZQRStateClass::eUpdateBundle;
    platform::NotificationCenter::defaultCenter().addObserver(
        &outcomes, "State", static_cast<const void*>(&view), [&state](const platform::Notification& n) {
            if (const auto signal =
                    std::dynamic_pointer_cast<const ZQRStateSignal>(ZQRSignal::getSignal(n.mUserInfo)))
                state = signal->getNewState();
        });
    for (const char* name : {"BundleReady", "LoadCustomData", "Error"})
        platform::NotificationCenter::defaultCenter().addObserver(
            &outcomes, name, static_cast<const void*>(&view),
            [&outcomes, &state](const platform::Notification& n) {
                if (n.mName != "Error" || state == ZQRStateClass::eUpdateBundle)
                    outcomes.push_back({n.mName, nullptr});
            });
    view.setMapHash(kHash);
    view.setMapServerURL(server.url());
    view.loadMap();
    platform::RunLoop& loop = platform::RunLoop::main();
    ASSERT_TRUE(loop.runUntil([&] { return !mUnanswered.empty(); }, std::chrono::seconds(30)));
    view.unloadMap();
    mUnanswered[0](kAccept);
    // Long enough for a download of the old selection to be announced, were it still heard.
    loop.runUntil([&] { return !outcomes.empty(); }, std::chrono::seconds(2));
    loop.runUntilIdle();
    EXPECT_TRUE(outcomes.empty());
    EXPECT_EQ(server.countRequests(kArchive), 0u) << "nobody would hear of that download";

    mAnswers = {kAccept};
    view.setMapHash(kHash);
    view.setMapServerURL(server.url());
    view.loadMap();
    loop.runUntil([&] { return !outcomes.empty(); }, std::chrono::seconds(30));
    loop.runUntil([] { return false; }, std::chrono::milliseconds(500));
    platform::NotificationCenter::defaultCenter().removeObserver(&outcomes);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].mName, "BundleReady");
}

namespace {

// Every file below a folder with its bytes.
std::map<std::string, std::string> filesBelow(const std::string& root)
{
    std::map<std::string, std::string> files;
    if (!fs::exists(root))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        files[fs::relative(entry.path(), root).string()] = entry.is_regular_file() ? readFile(entry.path()) : "/";
    return files;
}

std::string errorText(const std::vector<Outcome>& outcomes)
{
    if (outcomes.size() != 1 || outcomes[0].mName != "Error")
        return std::string();
    const auto error = std::dynamic_pointer_cast<const ZQRErrorSignal>(outcomes[0].mSignal);
    return error ? error->getMessage() : std::string();
}

int64_t announcedTimestamp(const std::vector<Outcome>& outcomes)
{
    if (outcomes.size() != 1)
        return -2;
    const auto ready = std::dynamic_pointer_cast<const ZQRBundleReadySignal>(outcomes[0].mSignal);
    return ready && ready->getMMapDescriptor() ? ready->getMMapDescriptor()->getTimestamp() : -1;
}

} // namespace

// A newer server copy that cannot be shown never replaces the cached copy that can: the archive is refused
// (a name twice, too large for the setting) or its staged bundle fails the check (configuration, database),
// the cached copy is announced, unchanged, and is still there for the next selection. Without a cached
// copy, the no-map message says what was refused and why. The download never stays on disk.
TEST_F(BundleSelection, ABrokenNewerCopyNeverReplacesAWorkingOne)
{
    struct Case
    {
        const char* change;
        uint64_t maxBytes;
        const char* reason;
    };
    const Case cases[] = {
        {"twice", 0, "it holds \"config/qx_config.xml\" more than once"},
        {"badconfig", 0, "its qx_config.xml does not load"},
        {"baddb", 0, "its map database \"map.db\" does not open"},
        {"nofloors", 0, "its map database \"map.db\" has no floors table of version 1"},
        {"pinned", 4096, "more than the 4096 allowed"},
    };
    MapServer server(mDir);
    for (const Case& c : cases) {
        for (const bool cached : {true, false}) {
            SCOPED_TRACE(std::string(c.change) + (cached ? ", a cached copy" : ", nothing cached"));
            const AppFolders roots;
            server.reset();
            server.serveVariant(mDir, c.change, 2);
            if (cached)
                seedCache(server.folder() + "/" + kArchive);
            const std::map<std::string, std::string> before = filesBelow(cacheFolder());
            const auto configure = [&](ZQRMapView& view) {
                view.setMapHash(kHash);
                view.setMapServerURL(server.url());
                view.setPromptUserToDownloadMap(false);
                if (c.maxBytes)
                    view.setMaxMapBytes(c.maxBytes);
            };
            const std::vector<Outcome> outcomes = select(configure);
            EXPECT_EQ(server.countRequests(kHash + "-" + c.change + ".zip"), 1u);
            EXPECT_EQ(filesBelow(cacheFolder()), before);
            EXPECT_EQ(filesBelow(ZQRFiles::tempDirectory()), (std::map<std::string, std::string>{}));
            if (cached) {
                EXPECT_EQ(announcedTimestamp(outcomes), 1);
                server.script(json{{"/" + kHash + "/descriptor.json", 404}});
                EXPECT_EQ(announcedTimestamp(select(configure)), 1) << "the cached copy still loads";
            } else {
                const std::string text = errorText(outcomes);
                EXPECT_EQ(text.rfind(ZQRMapView::localizedString("BundleUpdater.MapUnusable") +
                                         " the map server's archive " + kHash + "-" + c.change +
                                         ".zip was refused: ",
                                     0),
                          0u)
                    << text;
                EXPECT_NE(text.find(c.reason), std::string::npos) << text;
            }
        }
    }
}

// The version of a cached copy is the one the server offered for it: an archive whose own descriptor
// claims the far future does not pin the cache against the server's later copies.
TEST_F(BundleSelection, AnArchiveCannotPinItsCachedCopy)
{
    MapServer server(mDir);
    server.serveVariant(mDir, "pinned", 2);
    const auto configure = [&](ZQRMapView& view) {
        view.setMapHash(kHash);
        view.setMapServerURL(server.url());
        view.setPromptUserToDownloadMap(false);
    };
    EXPECT_EQ(announcedTimestamp(select(configure)), 2);
    ZQRBundleFactory factory(nullptr, json::object());
    ASSERT_TRUE(factory.getCachedMapDescriptorWithIdentifier(kHash));
    EXPECT_EQ(factory.getCachedMapDescriptorWithIdentifier(kHash)->getTimestamp(), 2);

    server.serveNewerCopy(mDir);
    server.editDescriptor([](json& map) { map["timestamp"] = 3; });
    EXPECT_EQ(announcedTimestamp(select(configure)), 3);
    EXPECT_EQ(server.countRequests(kNewerArchive), 1u);
    EXPECT_TRUE(ZQRFiles::pathExists(cacheFolder() + "/config/only-in-2.txt"));
    // Unpacked and recorded: neither the archive nor its download folder stays.
    EXPECT_EQ(filesBelow(ZQRFiles::tempDirectory()), (std::map<std::string, std::string>{}));
}

// A shipped map whose descriptor is damaged is reported as such, not as a map that was never shipped; the
// no-map text stays for a source that names nothing.
TEST_F(BundleSelection, ADamagedShippedDescriptorIsNamed)
{
    const fs::path shipped = mDir.file("shipped");
    fs::copy(fs::path(QX_SAMPLE_BUNDLE_DIR).parent_path(), shipped, fs::copy_options::recursive);
    const std::optional<std::string> descriptor = ZQRFiles::pathForResource("descriptor.json", shipped.string());
    ASSERT_TRUE(descriptor);
    std::ofstream(*descriptor, std::ios::trunc) << "{\"maps\": [{\"name\": ";
    const std::string text = errorText(select([&](ZQRMapView& view) { view.setMapPath(shipped.string()); }));
    EXPECT_EQ(text, ZQRMapView::localizedString("BundleUpdater.MapUnusable") +
                        " the map shipped with the application cannot be used: its descriptor " + *descriptor +
                        " is not usable: it does not parse as JSON.");

    std::ofstream(*descriptor, std::ios::trunc) << "{\"maps\": [{\"name\": \"x\", \"sdk_type\": \"other\"}]}";
    EXPECT_NE(errorText(select([&](ZQRMapView& view) {
                  view.setMapPath(shipped.string());
              })).find("its map is of SDK type \"other\", not \"qxmap\""),
              std::string::npos);
    EXPECT_EQ(errorText(select([&](ZQRMapView& view) { view.setMapPath(mDir.file("nowhere")); })), noMapText());
}

// Two map views downloading the same map at once each download into a folder of their own and each gets a
// copy that loads; what stays in the cache is one whole copy, and no download is left on disk.
TEST_F(BundleSelection, TwoViewsDownloadingAtOnceBothGetTheMap)
{
    MapServer server(mDir);
    const std::vector<std::vector<Outcome>> outcomes = selectTogether(
        [&](ZQRMapView& view) {
            view.setMapHash(kHash);
            view.setMapServerURL(server.url());
            view.setPromptUserToDownloadMap(false);
        },
        2);
    for (const std::vector<Outcome>& heard : outcomes) {
        ASSERT_EQ(heard.size(), 1u);
        const auto ready = std::dynamic_pointer_cast<const ZQRBundleReadySignal>(heard[0].mSignal);
        ASSERT_TRUE(ready) << heard[0].mName << ": " << errorText(heard);
        EXPECT_EQ(ready->getMBundleManifest()->getMBundlePath(), cacheFolder());
    }
    EXPECT_EQ(server.countRequests(kArchive), 2u);
    EXPECT_EQ(filesBelow(ZQRFiles::tempDirectory()), (std::map<std::string, std::string>{}));
    // The copy left in the cache is whole: the next selection, with the server gone, loads it.
    server.script(json{{"/" + kHash + "/descriptor.json", 404}});
    EXPECT_EQ(announcedTimestamp(select([&](ZQRMapView& view) {
                  view.setMapHash(kHash);
                  view.setMapServerURL(server.url());
              })),
              1);
}
