#include "QxmapRun.h"
#include "support/ImageCompare.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include "platform/Image.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A port of 127.0.0.1 that takes connections and never answers them: a map server so slow that loading
// stays on the splash screen.
class SilentPort
{
public:
    SilentPort()
    {
        mSocket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (mSocket < 0 || bind(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(mSocket, 16) != 0 || getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "no listening socket";
        mPort = ntohs(address.sin_port);
    }
    ~SilentPort()
    {
        if (mSocket >= 0)
            close(mSocket);
    }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(mPort) + "/"; }

private:
    int mSocket = -1;
    int mPort = 0;
};

::testing::AssertionResult looksLike(const std::string& actualPath, const std::string& expectedName)
{
    platform::Image actual;
    platform::Image expected;
    if (!platform::readPng(actualPath, actual))
        return ::testing::AssertionFailure() << "no screenshot at " << actualPath;
    platform::readPng(testDataPath("session/" + expectedName + ".png"), expected);
    // The spinner turns with real time and the engine's text is anti-aliased by the driver: a few hundred
    // pixels may differ.
    return matchesPicture(actual, expected, 12, 0.01, "session-" + expectedName);
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

// What a user sees: the splash while the map server keeps the map waiting, the map once loaded, and the
// error screen of a bundle that cannot load; each screenshot is what the window shows.
TEST(QxMapSession, TheSplashTheMapAndTheErrorScreenAreDrawn)
{
    TempDir dir;
    SilentPort server;
    const std::string broken = dir.file("broken");
    std::filesystem::create_directories(broken);
    std::filesystem::copy(QX_SAMPLE_BUNDLE_DIR, broken + "/config", std::filesystem::copy_options::recursive);
    std::filesystem::remove(broken + "/config/qx_config.xml");

    const struct
    {
        const char* name;
        std::string arguments;
        std::string lastState;
    } cases[] = {
        {"splash", "--map-hash sample --server " + server.url() + " screenshot splash", "state 0 updateBundle"},
        {"map", "--safe-area 20,0,20,0 wait screenshot map", "state 5 map"},
        {"error", "--bundle " + broken + " wait screenshot error", "state 10 error"},
    };
    for (const auto& c : cases) {
        const std::string out = dir.file(c.name);
        std::filesystem::create_directories(out);
        const QxmapRun run = runQxmap("session --size 320x480 --data-root " + dir.file("data") + " --out-dir " +
                                          out + " " + c.arguments,
                                      dir, "env LANGUAGE=en timeout 100 ");
        EXPECT_EQ(run.status, 0) << c.name << ": " << run.errors;
        EXPECT_TRUE(contains(run.output, c.lastState + "\n")) << c.name << ": " << run.output;
        EXPECT_TRUE(contains(run.output, "screenshot " + out + "/" + c.name + ".png\n")) << run.output;
        EXPECT_TRUE(looksLike(out + "/" + c.name + ".png", c.name)) << c.name;
    }
}

// A script drives the same view through an appearance change, a tap, an unload and a second load; the host's
// listeners, handed over again after the unload, hear both loads.
TEST(QxMapSession, AScriptReloadsTheMapAndTheListenersHearBothLoads)
{
    TempDir dir;
    const std::string script = dir.file("steps.txt");
    std::ofstream(script) << "# the map, dark\nwait\nappearance dark   # comments end lines\nscreenshot dark\n\n"
                             "tap 160 240\nunload\nload\nwait\n";
    const QxmapRun run = runQxmap("session --size 320x480 --data-root " + dir.file("data") + " --out-dir " +
                                      dir.file("") + " --script " + script,
                                  dir, "env LANGUAGE=en timeout 100 ");
    EXPECT_EQ(run.status, 0) << run.errors;
    const std::string load = "state 0 updateBundle\nstate 1 loadMap\nstate 2 loadParameters\n";
    const size_t first = run.output.find(load);
    ASSERT_NE(first, std::string::npos) << run.output;
    EXPECT_NE(run.output.find(load, first + 1), std::string::npos) << run.output;
    size_t focus = 0;
    for (size_t at = run.output.find("listener mapDidGainFocus:\n"); at != std::string::npos;
         at = run.output.find("listener mapDidGainFocus:\n", at + 1))
        ++focus;
    EXPECT_EQ(focus, 2u) << run.output;
    for (const char* heard :
         {"listener mapReadyForPlaceUpdate:\n", "listener mapDidInitializeEngine:\n", "listener mapDidLoad:\n"})
        EXPECT_TRUE(contains(run.output, heard)) << heard;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("dark.png")));
}

TEST(QxMapSession, WrongOptionsAndStepsAreRefusedBeforeAnythingRuns)
{
    TempDir dir;
    std::ofstream(dir.file("bad.txt")) << "wait\nfly away\n";
    const std::vector<std::string> wrong = {"--size 0x5 wait",
                                            "--size 300 wait",
                                            "--scale 9 wait",
                                            "--safe-area 1,2,3 wait",
                                            "jump",
                                            "tap 1",
                                            "tap a b",
                                            "appearance grey",
                                            "screenshot ../x",
                                            "screenshot a/b",
                                            "--script /no/such/file",
                                            "--script " + dir.file("bad.txt"),
                                            "--script " + dir.file("bad.txt") + " wait",
                                            "--map-hash h wait"};
    for (const std::string& arguments : wrong) {
        const QxmapRun run = runQxmap("session " + arguments, dir);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_TRUE(contains(run.errors, "qxmap session: ")) << arguments << ": " << run.errors;
        EXPECT_TRUE(run.output.empty()) << arguments << ": " << run.output;
    }
}
