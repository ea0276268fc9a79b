#include "QxmapRun.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>

namespace {

const std::string kHash = QX_SAMPLE_MAP_HASH;

// The English text of a key of the SDK's strings table, read from the source tree's bundle.
std::string englishText(const std::string& key)
{
    const auto table = nlohmann::json::parse(
        readFile(testDataPath("../../resources/sdk/QuistrelStrings.bundle/en.lproj/Quistrel.json")), nullptr,
        false);
    return table.is_object() ? table.value(key, "") : "";
}

size_t countLines(const std::string& text, const std::string& part)
{
    size_t count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        count += line.find(part) != std::string::npos ? 1 : 0;
    return count;
}

} // namespace

// The README's download: the first run asks, downloads the sample venue from the map server and unpacks it
// into the SDK's cache; the second run takes the cached copy, asking the server only for its descriptor.
TEST(QxMapBundle, DownloadsOnceThenUsesTheCachedCopy)
{
    TempDir dir;
    LocalHttpServer server(QX_SAMPLE_SERVER_DIR, LocalHttpServer::Control{dir.file("requests.log"), ""});
    const std::string arguments = "bundle --map-hash " + kHash + " --server " + server.url("") + " --data-root " +
                                  dir.file("data") + " --accept-download";
    const std::string archive = "/" + kHash + "/" + kHash + "-1.zip?t=";

    QxmapRun run = runQxmap(arguments, dir, "env LANGUAGE=en ");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.output.find("copy: server\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("folder: " + dir.file("data") + "/support/Tolvane/"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("\"name\":\"Sample Venue\",\"timestamp\":1"), std::string::npos) << run.output;
    EXPECT_NE(run.errors.find("prompt: " + englishText("BundleUpdater.DownloadMap") + ": " +
                              englishText("BundleUpdater.DownloadConfirm")),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(countLines(readFile(dir.file("requests.log")), archive), 1u);

    run = runQxmap(arguments, dir, "env LANGUAGE=en ");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.output.find("copy: cache\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.errors.find("prompt:"), std::string::npos) << "an equally new copy is not offered";
    const std::string log = readFile(dir.file("requests.log"));
    EXPECT_EQ(countLines(log, archive), 1u) << log;
    EXPECT_EQ(countLines(log, "/" + kHash + "/descriptor.json?t="), 2u) << log;
}

// A refused download with nothing cached ends in the no-map text; a shipped map is read in place; wrong
// arguments are refused before anything runs.
TEST(QxMapBundle, RefusalsShippedMapsAndWrongArguments)
{
    TempDir dir;
    LocalHttpServer server(QX_SAMPLE_SERVER_DIR);
    QxmapRun run = runQxmap("bundle --map-hash " + kHash + " --server " + server.url("") + " --data-root " +
                                dir.file("data") + " --refuse-download",
                            dir, "env LANGUAGE=en ");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(englishText("BundleUpdater.NoHashNoAsset")), std::string::npos) << run.errors;
    EXPECT_TRUE(run.output.empty()) << run.output;

    const std::string shipped = std::string(QX_SAMPLE_BUNDLE_DIR) + "/..";
    run = runQxmap("bundle --map-path " + shipped + " --data-root " + dir.file("data"), dir);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.output.find("copy: asset\nfolder: " + shipped + "\n"), std::string::npos) << run.output;

    for (const char* arguments : {"bundle", "bundle --map-hash h", "bundle --server http://127.0.0.1:1/",
                                  "bundle --map-hash h --server http://127.0.0.1:1/ --map-path /tmp",
                                  "bundle --map-path /tmp --accept-download --refuse-download",
                                  "bundle --map-path", "bundle --map-path /tmp --prompt"}) {
        run = runQxmap(arguments, dir);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_NE(run.errors.find("qxmap bundle: "), std::string::npos) << arguments << ": " << run.errors;
    }
}
