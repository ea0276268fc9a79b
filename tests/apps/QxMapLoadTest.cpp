#include "QxmapRun.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

// The English text of a key of the SDK's strings table, read from the source tree's bundle.
std::string englishText(const std::string& key)
{
    const auto table = nlohmann::json::parse(
        readFile(testDataPath("../../resources/sdk/QuistrelStrings.bundle/en.lproj/Quistrel.json")), nullptr,
        false);
    return table.is_object() ? table.value(key, "") : "";
}

const std::string mscLoaded = "state 0 updateBundle\nstate 1 loadMap\nstate 2 loadParameters\n"
                              "state 3 loadPlaceData\nstate 4 selectDataset\nstate 5 map\n";

// A copy of the sample bundle in `folder`.
void copySampleBundle(const std::string& folder)
{
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    fs::copy(QX_SAMPLE_BUNDLE_DIR, folder + "/config", fs::copy_options::recursive);
}

} // namespace

// A bundle with what loading needs reaches the map state through every loading state; each broken part
// ends loading in the error state with the failing step's text, printed in order with the states.
TEST(QxMapLoad, ABundleLoadsToTheMapStateAndABrokenOneEndsInTheErrorStateWithItsText)
{
    namespace fs = std::filesystem;
    TempDir dir;
    const struct
    {
        const char* what;
        std::function<void(const std::string& config)> breakIt;
        std::string output;
    } cases[] = {
        {"whole", [](const std::string&) {}, mscLoaded},
        {"no configuration", [](const std::string& config) { fs::remove(config + "/qx_config.xml"); },
         "state 0 updateBundle\nstate 1 loadMap\nerror: ERROR: Map view hasn't been created yet\nstate 10 "
         "error\n"},
        {"a configuration the engine refuses",
         [](const std::string& config) { std::ofstream(config + "/qx_config.xml") << "<qxconfig"; },
         "state 0 updateBundle\nstate 1 loadMap\nerror: ERROR: Failed to load qx config at path: "},
        {"no venue layout",
         [](const std::string& config) { fs::remove(config + "/resources/qx_venue_layout.json"); },
         "state 0 updateBundle\nstate 1 loadMap\nstate 2 loadParameters\nerror: Error loading either "
         "qx_venue_layout.json or qx_localized.json\nstate 10 error\n"},
    };
    int index = 0;
    for (const auto& c : cases) {
        const std::string bundle = dir.file("bundle" + std::to_string(index++));
        copySampleBundle(bundle);
        c.breakIt(bundle + "/config");
        const QxmapRun run = runQxmap("load --bundle " + bundle + " --data-root " + dir.file("data"), dir,
                                      "env LANGUAGE=en timeout 100 ");
        if (c.output == mscLoaded) {
            EXPECT_EQ(run.status, 0) << c.what << ": " << run.errors;
            EXPECT_EQ(withoutLogLines(run.output), c.output) << c.what;
            continue;
        }
        EXPECT_EQ(run.status, 1) << c.what << ": " << run.errors;
        // The refused configuration's text goes on with the engine's own reason.
        EXPECT_EQ(run.output.substr(0, c.output.size()), c.output) << c.what;
        EXPECT_EQ(run.output.substr(run.output.size() - 15), "state 10 error\n") << c.what;
        const size_t text = c.output.find("error: ");
        EXPECT_NE(run.errors.find("qxmap load: " + c.output.substr(text + 7, 20)), std::string::npos)
            << c.what << ": " << run.errors;
    }
}

// What an application does with the sample venue: the shipped bundle used in place (the command's default),
// and the map downloaded from the map server.
TEST(QxMapLoad, TheSampleVenueReachesTheMapStateInPlaceAndFromTheServer)
{
    TempDir dir;
    QxmapRun run = runQxmap("load --data-root " + dir.file("data"), dir, "timeout 100 ");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(withoutLogLines(run.output), mscLoaded);

    LocalHttpServer server(QX_SAMPLE_SERVER_DIR);
    run = runQxmap("load --map-hash " + std::string(QX_SAMPLE_MAP_HASH) + " --server " + server.url("") +
                       " --data-root " + dir.file("data"),
                   dir, "timeout 100 ");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(withoutLogLines(run.output), mscLoaded);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("data/support/Tolvane")))
        << "unpacked into the SDK's cache";
}

// A map that cannot be had ends in the error state with its text, printed in order with the states; the
// command fails and says why.
TEST(QxMapLoad, ABundleThatCannotBeHadEndsInTheErrorStateWithItsText)
{
    TempDir dir;
    LocalHttpServer server(QX_SAMPLE_SERVER_DIR);
    std::filesystem::create_directories(dir.file("empty"));
    const std::string noMap = englishText("BundleUpdater.NoHashNoAsset");
    ASSERT_FALSE(noMap.empty());
    const struct
    {
        const char* what;
        std::string arguments;
        std::string output;
    } cases[] = {
        {"a folder without a map", "load --bundle " + dir.file("empty"),
         "state 0 updateBundle\nerror: " + noMap + "\nstate 10 error\n"},
        {"a map the server does not have", "load --map-hash unknown-map --server " + server.url(""),
         "state 0 updateBundle\nerror: " + noMap + "\nstate 10 error\n"},
    };
    for (const auto& c : cases) {
        const QxmapRun run =
            runQxmap(c.arguments + " --data-root " + dir.file("data"), dir, "env LANGUAGE=en timeout 60 ");
        EXPECT_EQ(run.status, 1) << c.what << ": " << run.errors;
        EXPECT_EQ(withoutLogLines(run.output), c.output) << c.what;
        EXPECT_NE(run.errors.find("qxmap load: " + noMap), std::string::npos) << c.what << ": " << run.errors;
    }
}

// A machine where the engine cannot start (here EGL finds no driver to make a context with) ends the load
// in the error state with the map loader's text, instead of staying in the load-map state for ever.
TEST(QxMapLoad, AnEngineThatCannotStartEndsInTheErrorState)
{
    TempDir dir;
    const QxmapRun run = runQxmap("load --data-root " + dir.file("data"), dir,
                                  "env LANGUAGE=en __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json timeout 60 ");
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_NE(run.output.find("state 1 loadMap\nerror: ERROR: Failed to start the map engine\nstate 10 error\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.errors.find("qxmap load: ERROR: Failed to start the map engine"), std::string::npos)
        << run.errors;
}

TEST(QxMapLoad, WrongArgumentsAreRefusedBeforeAnythingRuns)
{
    TempDir dir;
    for (const char* arguments : {"load --map-hash h", "load --server http://127.0.0.1:1/",
                                  "load --bundle /tmp --map-hash h --server http://127.0.0.1:1/", "load --bundle",
                                  "load --accept-download"}) {
        const QxmapRun run = runQxmap(arguments, dir);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_NE(run.errors.find("qxmap load: "), std::string::npos) << arguments << ": " << run.errors;
        EXPECT_TRUE(run.output.empty()) << arguments << ": " << run.output;
    }
}
