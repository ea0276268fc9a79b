#include "QxmapRun.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

} // namespace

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
        EXPECT_EQ(run.output, c.output) << c.what;
        EXPECT_NE(run.errors.find("qxmap load: " + noMap), std::string::npos) << c.what << ": " << run.errors;
    }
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
