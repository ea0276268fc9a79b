#include "QxmapRun.h"
#include "support/ImageCompare.h"
#include "support/LoopbackSocket.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/VenueExtent.h"

#include "platform/drawing/Image.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A port of 127.0.0.1 that takes connections and never answers them: a map server so slow that loading
// stays on the splash screen.
class SilentPort
{
public:
    SilentPort() { mSocket = listenOnLoopback(16, mPort); }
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

::testing::AssertionResult looksLike(const std::string& actualPath, const std::string& expectedName,
                                     double fraction = 0.01)
{
    platform::Image actual;
    platform::Image expected;
    if (!platform::readPng(actualPath, actual))
        return ::testing::AssertionFailure() << "no screenshot at " << actualPath;
    platform::readPng(testDataPath("session/" + expectedName + ".png"), expected);
    // The engine's text is anti-aliased by the driver: a few hundred pixels may differ.
    return matchesPicture(actual, expected, 12, fraction, "session-" + expectedName);
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

// What a user sees: the splash while the map server keeps the map waiting, the splash with its status while
// the map's first view is still being prepared (a screenshot taken before waiting: no time passes on the
// virtual clock, so loading has not finished), the map once loaded (the global view with the building pins),
// a floor explored with the other floors stacked and faded, a selected shop with its pin, and the error
// screen of a bundle that cannot load; each screenshot is what the window shows.
TEST(QxMapSession, TheSplashTheMapAFloorASelectedShopAndTheErrorScreenAreDrawn)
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
        // What the output holds: the last state, or that the screenshot came in it.
        std::string heard;
    } cases[] = {
        {"splash", "--map-hash sample --server " + server.url() + " screenshot splash", "state 0 updateBundle\n"},
        {"loading", "screenshot loading", "state 4 selectDataset\nscreenshot "},
        {"map", "--safe-area 20,0,20,0 wait advance 1 screenshot map", "state 5 map\n"},
        {"floor", "wait advance 1 explore main main-1 advance 2 screenshot floor", "withMode: 1\n"},
        {"selected", "wait advance 1 explore main main-1 advance 2 select main-1.3 advance 2 screenshot selected",
         "state 6 placeInfo\n"},
        {"error", "--bundle " + broken + " wait screenshot error", "state 10 error\n"},
    };
    for (const auto& c : cases) {
        const std::string out = dir.file(c.name);
        std::filesystem::create_directories(out);
        const QxmapRun run = runQxmap("session --size 320x480 --data-root " + dir.file("data") + " --out-dir " +
                                          out + " " + c.arguments,
                                      dir, "env LANGUAGE=en timeout 100 ");
        EXPECT_EQ(run.status, 0) << c.name << ": " << run.errors;
        EXPECT_TRUE(contains(run.output, c.heard)) << c.name << ": " << run.output;
        EXPECT_TRUE(contains(run.output, "screenshot " + out + "/" + c.name + ".png\n")) << run.output;
        EXPECT_TRUE(looksLike(out + "/" + c.name + ".png", c.name)) << c.name;
        // A floor is drawn (a picture of sky, pins and badge alone would pass a comparison with an expected
        // picture made from the same fault): the venue takes a fifth of the map's pixels at least.
        platform::Image shot;
        if (c.name == std::string("map") || c.name == std::string("floor") || c.name == std::string("selected")) {
            ASSERT_TRUE(platform::readPng(out + "/" + c.name + ".png", shot)) << c.name;
            EXPECT_GE(venueShare(shot, 96, shot.mHeight - 40), 0.2) << c.name << ": no floor is drawn";
        }
    }
}

// Following the user: with tracking follow, each fed fix (placed on main's ground floor, then on its first
// floor with a course east) moves the camera onto it, from 10 to 100 metres, turned to the course; the scene
// follows the fix's floor, the host hears the mode, and the tracker button shows follow. A fix off the map is
// placed nowhere: it is fed as no valid location.
TEST(QxMapSession, FollowModeMovesTheCameraOntoEachFedLocation)
{
    TempDir dir;
    const std::string out = dir.file("follow");
    std::filesystem::create_directories(out);
    const QxmapRun run = runQxmap("session --size 320x480 --data-root " + dir.file("data") + " --out-dir " + out +
                                      " wait advance 1 tracking follow"
                                      " location 46.51892 6.6323 alt=2 vertical=3 accuracy=5 advance 2"
                                      " location 46.51895 6.6325 alt=7 vertical=3 accuracy=5 course=90 advance 2"
                                      " screenshot follow location 1 1 advance 2",
                                  dir, "env LANGUAGE=en timeout 100 ");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(contains(run.output, "listener map:didUpdateLocationTrackingMode: 2\n")) << run.output;
    EXPECT_TRUE(contains(run.output,
                         "location Pos: Lat:46.518920 Lon:6.632300 Alt:0.000000 Scene:{Building ID:main, "
                         "Floor ID:main-0} Accuracy: 5.000000 Bearing: -1.000000\n"))
        << run.output;
    EXPECT_TRUE(contains(run.output, "Scene:{Building ID:main, Floor ID:main-1} Accuracy: 5.000000 Bearing: "
                                     "90.000000\nlistener map:sceneDidUpdate:withMode: 1\n"))
        << run.output;
    EXPECT_TRUE(contains(run.output, "location (none)\n")) << run.output;
    EXPECT_TRUE(looksLike(out + "/follow.png", "follow"));
}

// On the virtual clock only the steps move time: the same steps give the same pictures byte for byte, and
// the splash's indicator turns as far for an advance as for a drag of the same time (a drag's finger moves a
// frame at a time). On a map that has loaded, scene and camera updates go through the map interface.
TEST(QxMapSession, TheVirtualClockMovesOnlyWithTheStepsAndRepeatsItsPictures)
{
    TempDir dir;
    SilentPort server;
    const std::string splashSteps = "--map-hash sample --server " + server.url() +
                                    " screenshot a advance 0.25 screenshot b drag 10 10 200 300 0.25 screenshot c";
    const std::string mapSteps = "wait explore main main-1 camera heading=90 pitch=-40 target=main-1 animated "
                                 "advance 1 global select nothing drag 50 50 150 200 orientation 3 screenshot m";
    const auto bytesOf = [&](const std::string& run, const char* name) {
        return readFile(dir.file(run + "/" + name + ".png"));
    };
    for (const char* run : {"1", "2"}) {
        for (const std::string& steps : {splashSteps, mapSteps}) {
            std::filesystem::create_directories(dir.file(run));
            const QxmapRun result =
                runQxmap("session --size 320x480 --data-root " + dir.file(std::string("data") + run) +
                             " --out-dir " + dir.file(run) + " " + steps,
                         dir, "env LANGUAGE=en timeout 100 ");
            EXPECT_EQ(result.status, 0) << steps << ": " << result.errors;
        }
    }
    for (const char* name : {"a", "b", "c", "m"}) {
        EXPECT_FALSE(bytesOf("1", name).empty()) << name;
        EXPECT_EQ(bytesOf("1", name), bytesOf("2", name)) << name << " differs between two runs";
    }
    EXPECT_NE(bytesOf("1", "a"), bytesOf("1", "b")) << "the indicator did not turn with the advance";
    EXPECT_NE(bytesOf("1", "b"), bytesOf("1", "c")) << "the indicator did not turn with the drag";
}

// A user's drag explores by itself: on the centre's floor, a short drag stays on the floor; a long one that
// takes the point looked at off the building, close to the ground, leaves for the global view.
TEST(QxMapSession, ADragOffTheBuildingExploredLeavesForTheGlobalView)
{
    TempDir dir;
    const QxmapRun run =
        runQxmap("session --size 320x480 --data-root " + dir.file("data") + " --out-dir " + dir.file("") +
                     " wait advance 1 explore main main-0 advance 2 drag 160 240 170 250 "
                     "advance 2 drag 160 100 160 450 advance 2",
                 dir, "env LANGUAGE=en timeout 100 ");
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string& out = run.output;
    const size_t onFloor = out.find("listener map:sceneDidUpdate:withMode: 1\n");
    ASSERT_NE(onFloor, std::string::npos) << out;
    const size_t firstDrag = out.find("listener map:didReceiveTapGesture:", onFloor);
    ASSERT_NE(firstDrag, std::string::npos) << out;
    const size_t secondDrag = out.find("listener map:didReceiveTapGesture:", firstDrag + 1);
    ASSERT_NE(secondDrag, std::string::npos) << out;
    const size_t global = out.find("listener map:sceneDidUpdate:withMode: 0\n", secondDrag);
    EXPECT_NE(global, std::string::npos) << out;
    EXPECT_EQ(out.find("listener map:sceneDidUpdate:", onFloor + 1), global) << out;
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
    // The tracking-mode listener hears its first mode between the first two states.
    const std::string load = "state 1 loadMap\nstate 2 loadParameters\n";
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

// A script is a regular file of bounded size: an endless device, a FIFO without a writer, a folder and an
// oversized file are each refused at once, naming the file and the reason, before anything runs.
TEST(QxMapSession, AScriptThatIsNoFileOrTooLongIsRefusedAtOnce)
{
    TempDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directories(dir.file("folder"));
    // One byte over the default limit; every line a comment, so only its length is wrong.
    std::string longScript;
    while (longScript.size() <= 4u * 1024 * 1024)
        longScript += "# a comment line that is long enough to fill the file faster than a short one\n";
    std::ofstream(dir.file("long.txt")) << longScript;
    struct Case
    {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {"/dev/zero", "Not a readable regular file"},
        {fifo, "Not a readable regular file"},
        {dir.file("folder"), "Not a readable regular file"},
        {dir.file("long.txt"), "Larger than the limit of 4194304 bytes"},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        // The time-out only keeps a failing run from hanging the suite: a FIFO blocked, /dev/zero grew until
        // the allocation failed, a folder was taken as an empty script.
        const QxmapRun run = runQxmap("session --script " + c.path, dir, "timeout 60 ");
        EXPECT_EQ(run.status, 2) << c.path << ": " << run.errors;
        EXPECT_TRUE(contains(run.errors, "qxmap session: cannot read the script '" + c.path + "'")) << run.errors;
        EXPECT_TRUE(contains(run.errors, c.reason)) << run.errors;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << c.path;
    }
}

// The output folder is made, with its parents, before the map loads, so that the first screenshot does not
// fail after the load; one that cannot be made is refused with its reason before anything loads.
TEST(QxMapSession, TheOutputFolderIsMadeBeforeLoadingOrRefusedWithItsReason)
{
    TempDir dir;
    std::ofstream(dir.file("file")) << "not a folder";
    const std::string nested = dir.file("shots/of/today");
    QxmapRun run = runQxmap("session --size 320x480 --data-root " + dir.file("data") + " --out-dir " + nested +
                                " wait screenshot map",
                            dir, "env LANGUAGE=en timeout 100 ");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(std::filesystem::is_regular_file(nested + "/map.png")) << run.output;

    run = runQxmap("session --size 320x480 --data-root " + dir.file("data") + " --out-dir " +
                       dir.file("file/shots") + " wait screenshot map",
                   dir, "env LANGUAGE=en timeout 100 ");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(
        contains(run.errors, "qxmap session: cannot make the output folder '" + dir.file("file/shots") + "'"))
        << run.errors;
    EXPECT_TRUE(contains(run.errors, "Not a directory")) << run.errors;
    EXPECT_FALSE(contains(run.output, "state ")) << "loaded before refusing: " << run.output;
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
                                            "direction",
                                            "direction up",
                                            "screenshot ../x",
                                            "screenshot a/b",
                                            "--script /no/such/file",
                                            "--script " + dir.file("bad.txt"),
                                            "--script " + dir.file("bad.txt") + " wait",
                                            "--map-hash h wait",
                                            "advance",
                                            "advance -1",
                                            "advance soon",
                                            "drag 1 2 3",
                                            "drag 1 2 3 x",
                                            "drag 1 2 3 4 0",
                                            "explore",
                                            "select",
                                            "camera pitch=steep",
                                            "camera target=",
                                            "camera heading=north",
                                            "orientation 7",
                                            "orientation up",
                                            "orientation",
                                            "location 46.5",
                                            "location north 6.6",
                                            "location 46.5 6.6 alt=high",
                                            "location 46.5 6.6 course=",
                                            "tracking",
                                            "tracking sideways",
                                            "heading",
                                            "heading 360",
                                            "heading east",
                                            "heading 90 true",
                                            "authorize 5",
                                            "authorize yes",
                                            "statistics",
                                            "statistics maybe",
                                            "selector",
                                            "selector sideways",
                                            "selector page",
                                            "selector page -1",
                                            "selector page two",
                                            "selector floor annex",
                                            "walk",
                                            "walk 0",
                                            "walk far",
                                            "navigate now",
                                            "--clock fast wait",
                                            "--renderer metal wait"};
    for (const std::string& arguments : wrong) {
        const QxmapRun run = runQxmap("session " + arguments, dir);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_TRUE(contains(run.errors, "qxmap session: ")) << arguments << ": " << run.errors;
        EXPECT_TRUE(run.output.empty()) << arguments << ": " << run.output;
    }
}

// A session's routes go through the map view's compute-route interface: before the map is loaded the route
// computer has no routing module; once it is, the route and a failed one answer in turn, and the session goes
// on after the failure.
TEST(QxMapSession, RouteStepsAskTheComputeRouteInterface)
{
    TempDir dir;
    const QxmapRun run =
        runQxmap("session --size 320x480 --data-root " + dir.file("data") + " --out-dir " + dir.file("") +
                     " route main-0.4 main-0.6 wait route main-0.4 main-2.7 --accessible "
                     "route Nowhere main-0.6 advance 1",
                 dir, "env LANGUAGE=en timeout 100 ");
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string& out = run.output;
    const size_t early = out.find("route: Route failed: Routing module not available.\n");
    const size_t route = out.find("Fastest accessible route: ");
    const size_t lift = out.find(" by lift L2: ", route);
    const size_t failed = out.find("route: Route failed: Origin not valid \"Nowhere\"\n");
    EXPECT_NE(early, std::string::npos) << out;
    EXPECT_LT(early, route) << out;
    EXPECT_LT(route, lift) << out;
    EXPECT_NE(lift, std::string::npos) << out;
    EXPECT_LT(lift, failed) << out;
    EXPECT_NE(failed, std::string::npos) << out;
}

namespace {

// The session of a shown route followed up to its floor change, drawn with the given renderer options; its
// two screenshots compared with the expected pictures. The session's clock moves in lockstep with the loading,
// so the tiles, the bubble's sliding icon and the chevrons of the current instruction's line stand where they
// stood on every run.
void followTheShownRoute(const std::string& rendererOptions, const std::string& prefix, double share,
                         bool compareFloorChange = true)
{
    TempDir dir;
    const std::string out = dir.file("shots");
    std::filesystem::create_directories(out);
    const QxmapRun run = runQxmap("session --size 320x480 " + rendererOptions + " --data-root " +
                                      dir.file("data") + " --out-dir " + out +
                                      " wait advance 1 route main-0.4 main-2.7 navigate screenshot "
                                      "navigation-overview walk 62 advance 1 screenshot navigation-floor-change",
                                  dir, "env LANGUAGE=en " + prefix + "timeout 200 ");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(contains(run.output, "navigate: 13 instructions\n")) << run.output;
    EXPECT_TRUE(contains(run.output, "walk: 62 of 125 m\n")) << run.output;
    EXPECT_TRUE(looksLike(out + "/navigation-overview.png", "navigation-overview", share));
    if (compareFloorChange)
        EXPECT_TRUE(looksLike(out + "/navigation-floor-change.png", "navigation-floor-change", share));
    else
        EXPECT_TRUE(std::filesystem::exists(out + "/navigation-floor-change.png"));
}

} // namespace

// A route shown by the host's callback is drawn and followed: the overview with the route line in bands, a
// marker at each maneuver, the start pin and the bubble naming the floor above the stairs; then fixes fed
// along it move the current instruction up to the stairs, the lines behind the user turning to the past
// colours. Walking needs a shown route, and a route needs a route step before it.
TEST(QxMapSession, AShownRouteIsDrawnAndFollowedUpToTheFloorChange)
{
    followTheShownRoute("", "", 0.04);

    TempDir dir;
    const struct
    {
        const char* steps;
        const char* refusal;
    } refused[] = {
        {"wait navigate", "no route step came before it"},
        {"wait walk 5", "none is shown"},
    };
    for (const auto& c : refused) {
        const QxmapRun failed = runQxmap("session --data-root " + dir.file("data") + " " + c.steps, dir,
                                         "env LANGUAGE=en timeout 100 ");
        EXPECT_EQ(failed.status, 1) << c.steps;
        EXPECT_TRUE(contains(failed.errors, c.refusal)) << c.steps << ": " << failed.errors;
    }
}

// The same session drawn by the Vulkan back end: the overview within the same tolerance as the other back
// end's (the floors are lit alike). Close up at the stairs the back ends blend the location's accuracy disc
// differently, over a tenth of the picture: that picture is only taken.
TEST(QxMapSession, AShownRouteIsDrawnTheSameWithVulkan)
{
    REQUIRE_VULKAN_DEVICE();
    followTheShownRoute(rendererOption(BackEnd::eVulkan), rendererPrefix(BackEnd::eVulkan), 0.04, false);
}

// The search bar over the map opens the search screen when tapped, and so does the host's search; typing
// goes only to a text field that has the keyboard, which the map's search bar gives up at once.
TEST(QxMapSession, TheSearchBarAndTheHostsSearchOpenTheSearchScreen)
{
    TempDir dir;
    const QxmapRun run = runQxmap("session --size 320x480 --data-root " + dir.file("data") + " --out-dir " +
                                      dir.file("out") + " wait advance 1 tap 160 32 advance 1",
                                  dir, "env LANGUAGE=en timeout 100 ");
    EXPECT_EQ(run.status, 0) << run.errors;
    const size_t map = run.output.find("state 5 map\n");
    const size_t search = run.output.find("listener mapDidDisplaySearch:\nstate 7 locatePlace\n");
    EXPECT_TRUE(map != std::string::npos && search != std::string::npos && map < search) << run.output;

    // The host's search opens the screen with the keyboard up: typing reaches its field.
    const QxmapRun host = runQxmap("session --size 320x480 --data-root " + dir.file("data2") + " --out-dir " +
                                       dir.file("out") + " wait advance 1 search Where advance 1 type x",
                                   dir, "env LANGUAGE=en timeout 100 ");
    EXPECT_EQ(host.status, 0) << host.errors;
    EXPECT_TRUE(contains(host.output, "state 7 locatePlace\n")) << host.output;

    // On the map no field has the keyboard.
    const QxmapRun onMap = runQxmap("session --size 320x480 --data-root " + dir.file("data3") + " --out-dir " +
                                        dir.file("out") + " wait advance 1 type x",
                                    dir, "env LANGUAGE=en timeout 100 ");
    EXPECT_EQ(onMap.status, 1);
    EXPECT_TRUE(contains(onMap.errors, "qxmap session: no text field has the keyboard to type 'x' into\n"))
        << onMap.errors;
}

// The host's search typed, a place picked from the list and a category chosen, each answer printed by the
// host's callback and followed by the map; rows that are not there or of the other kind are refused.
TEST(QxMapSession, SearchStepsTypePickAPlaceAndChooseACategory)
{
    TempDir dir;
    const QxmapRun run =
        runQxmap("session --size 320x480 --data-root " + dir.file("data") + " --out-dir " + dir.file("out") +
                     " wait advance 1 search Mode pick 1 advance 1 search Fash category 0 pick 0 advance 1",
                 dir, "env LANGUAGE=en timeout 100 ");
    ASSERT_EQ(run.status, 0) << run.errors;
    // "Maison Mode" and "Petite Mode" in that order; then the places of "Fashion", "Denim Corner" first.
    const size_t petite =
        run.output.find("search didSelectPlaceID: main-1.4\nlistener mapDidGainFocus:\nstate 5 map\n");
    const size_t denim = run.output.find("search didSelectPlaceID: main-1.8\n", petite);
    EXPECT_NE(petite, std::string::npos) << run.output;
    EXPECT_NE(denim, std::string::npos) << run.output;

    const struct
    {
        const char* mSteps;
        const char* mError;
    } refused[] = {
        {"pick 0", "the search screen is not open"},
        {"search Mode pick 2", "the search list has 2 rows, no row 2"},
        {"search Fash pick 0", "row 0 of the search list is a category (category ROW chooses it)"},
        {"search Mode category 0", "row 0 of the search list is a place (pick ROW chooses it)"},
    };
    int index = 0;
    for (const auto& c : refused) {
        const QxmapRun wrong =
            runQxmap("session --size 320x480 --data-root " + dir.file("refused" + std::to_string(index++)) +
                         " --out-dir " + dir.file("out") + " wait advance 1 " + c.mSteps,
                     dir, "env LANGUAGE=en timeout 100 ");
        EXPECT_EQ(wrong.status, 1) << c.mSteps;
        EXPECT_TRUE(contains(wrong.errors, std::string("qxmap session: ") + c.mError + "\n"))
            << c.mSteps << ": " << wrong.errors;
    }
    const QxmapRun badRow = runQxmap("session pick first", dir);
    EXPECT_EQ(badRow.status, 2);
    EXPECT_TRUE(contains(badRow.errors, "pick needs a row number of the search list from 0, not 'first'"))
        << badRow.errors;
}

// The layout direction: right to left, the location button moves from the map's bottom right corner to its
// bottom left one, the map itself unchanged; back left to right, the first picture comes again.
TEST(QxMapSession, TheDirectionStepLaysTheScreensOutAgain)
{
    TempDir dir;
    const std::string out = dir.file("out");
    const QxmapRun run = runQxmap("session --size 320x480 --safe-area 20,0,20,0 --data-root " + dir.file("data") +
                                      " --out-dir " + out +
                                      " wait advance 1 screenshot ltr direction rtl screenshot rtl direction ltr "
                                      "screenshot back",
                                  dir, "env LANGUAGE=en timeout 100 ");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(looksLike(out + "/ltr.png", "map"));
    EXPECT_TRUE(looksLike(out + "/rtl.png", "map-rtl"));
    EXPECT_TRUE(looksLike(out + "/back.png", "map"));

    // The button's corner and the mirrored one both change; the middle of the map does not.
    platform::Image ltr;
    platform::Image rtl;
    ASSERT_TRUE(platform::readPng(out + "/ltr.png", ltr) && platform::readPng(out + "/rtl.png", rtl));
    ASSERT_TRUE(ltr.mWidth == rtl.mWidth && ltr.mHeight == rtl.mHeight);
    const auto changed = [&](double left, double top, double width, double height) {
        long count = 0;
        for (int y = int(top * ltr.mHeight); y < int((top + height) * ltr.mHeight); ++y)
            for (int x = int(left * ltr.mWidth); x < int((left + width) * ltr.mWidth); ++x)
                for (int c = 0; c < 3; ++c)
                    if (std::abs(int(ltr.pixel(x, y)[c]) - int(rtl.pixel(x, y)[c])) > 24) {
                        ++count;
                        break;
                    }
        return count;
    };
    EXPECT_GT(changed(0.0, 0.65, 0.25, 0.35), 400) << "bottom left";
    EXPECT_GT(changed(0.75, 0.65, 0.25, 0.35), 400) << "bottom right";
    EXPECT_EQ(changed(0.3, 0.3, 0.4, 0.3), 0) << "the map";
}

// The selector as a user drives it: opened from its pill over the global view (the panel on its first page,
// as drawn), paged to the second building with the forward button and one of its floors tapped, which
// explores that floor and closes the panel on the pill naming it. Steps the selector cannot do are refused with
// the reason.
TEST(QxMapSession, TheSelectorOpensPagesAndExploresAPickedFloor)
{
    TempDir dir;
    const std::string out = dir.file("out");
    const QxmapRun run = runQxmap("session --size 320x480 --data-root " + dir.file("data") + " --out-dir " + out +
                                      " wait advance 1 selector open screenshot selector-open selector page 1 "
                                      "selector floor annex annex-1 advance 2 screenshot selector-picked",
                                  dir, "env LANGUAGE=en timeout 100 ");
    ASSERT_EQ(run.status, 0) << run.errors;
    const size_t opened = run.output.find("screenshot " + out + "/selector-open.png\n");
    const size_t explored = run.output.find("listener map:sceneDidUpdate:withMode: 1\n");
    EXPECT_TRUE(opened != std::string::npos && explored != std::string::npos && opened < explored) << run.output;
    EXPECT_TRUE(looksLike(out + "/selector-open.png", "selector-open"));
    EXPECT_TRUE(looksLike(out + "/selector-picked.png", "selector-picked"));

    const struct
    {
        const char* steps;
        const char* error;
    } refused[] = {
        {"selector page 1", "the selector is not open"},
        {"selector open selector close selector page 1", "the selector is not open"},
        {"selector open selector page 2", "the selector has 2 page(s), not a page 2"},
        {"selector open selector floor depot d0", "the selector lists no building 'depot'"},
        {"selector open selector floor annex main-1", "the building 'annex' lists no floor 'main-1'"},
    };
    for (const auto& c : refused) {
        const QxmapRun wrong = runQxmap("session --size 320x480 --data-root " + dir.file("data") + " --out-dir " +
                                            out + " wait advance 1 " + c.steps,
                                        dir, "env LANGUAGE=en timeout 100 ");
        EXPECT_EQ(wrong.status, 1) << c.steps;
        EXPECT_TRUE(contains(wrong.errors, std::string("qxmap session: ") + c.error + "\n")) << wrong.errors;
    }
}

// The place card's steps: a selected shop's card, whose place has no description, stays short when flicked
// either way; its route button starts the route set-up, and its close button goes back to the map. Without a
// card on screen the steps are refused, and a card step takes only long, short or close.
TEST(QxMapSession, TheCardStepsFlickTheCardAndTapItsButtons)
{
    TempDir dir;
    const std::string select = " wait advance 1 explore main main-1 advance 2 select main-1.3 advance 2 ";
    const auto session = [&](const std::string& name, const std::string& steps) {
        return runQxmap("session --size 320x480 --data-root " + dir.file(name) + " --out-dir " + dir.file("out") +
                            steps,
                        dir, "env LANGUAGE=en timeout 100 ");
    };
    const QxmapRun route = session("route", select + "card long card short route-here advance 1");
    EXPECT_EQ(route.status, 0) << route.errors;
    const size_t card = route.output.find("state 6 placeInfo\n");
    const size_t flicks = route.output.find("card short\ncard short\n");
    const size_t setup = route.output.find("state 8 routeSetup\n");
    EXPECT_TRUE(card != std::string::npos && flicks != std::string::npos && setup != std::string::npos &&
                card < flicks && flicks < setup)
        << route.output;

    // With the user's location known the route is computed at once and shown.
    const QxmapRun located =
        session("located", " wait advance 1 location 46.5191 6.6323 advance 2 select main-1.3 "
                           "advance 2 route-here advance 2");
    EXPECT_EQ(located.status, 0) << located.errors;
    EXPECT_TRUE(contains(located.output, "state 6 placeInfo\n")) << located.output;
    EXPECT_TRUE(contains(located.output, "state 9 route\n")) << located.output;

    const QxmapRun closed = session("close", select + "card close advance 1");
    EXPECT_EQ(closed.status, 0) << closed.errors;
    const size_t map = closed.output.rfind("state 5 map\n");
    EXPECT_TRUE(map != std::string::npos && map > closed.output.find("state 6 placeInfo\n")) << closed.output;

    const QxmapRun none = session("none", " wait advance 1 route-here");
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(contains(none.errors, "qxmap session: no place card is shown\n")) << none.errors;
    const QxmapRun wrong = session("wrong", " card open");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_TRUE(contains(wrong.errors, "card is long, short or close, not 'open'")) << wrong.errors;
}

// The host's labels pinned through the overlay-view interface: pins the map cannot place, unpins of labels not
// pinned and steps of the wrong form are refused with the reason; one label on a shop and one at a position of
// the floor by its centre are drawn over the engine's frame at their anchors, the same picture with either back
// end, and taken off again the map shows none.
TEST(QxMapSession, PinnedLabelsFollowTheirPlacesOnEitherBackEnd)
{
    TempDir dir;
    const std::string pins = " wait advance 1 explore main main-1 advance 2 pin shop main-1.3 pin here "
                             "46.5191,6.6323@main/main-1 4 ";
    const struct
    {
        const char* steps;
        const char* error;
    } refused[] = {
        {"pin x no-such-place", "the map pins nothing at 'no-such-place'"},
        {"pin x 47.5191,6.6323@main/main-1", "the map pins nothing at '47.5191,6.6323@main/main-1'"},
        {"pin x 46.5191,6.6323@main/main-9", "the map pins nothing at '46.5191,6.6323@main/main-9'"},
        {"unpin shop", "no label 'shop' is pinned"},
        {"pin shop main-1.3 unpin shop unpin shop", "no label 'shop' is pinned"},
    };
    for (const auto& c : refused) {
        const QxmapRun wrong = runQxmap("session --size 320x480 --data-root " + dir.file("data") + " --out-dir " +
                                            dir.file("out") + " wait advance 1 " + c.steps,
                                        dir, "env LANGUAGE=en timeout 100 ");
        EXPECT_EQ(wrong.status, 1) << c.steps;
        EXPECT_TRUE(contains(wrong.errors, std::string("qxmap session: ") + c.error + "\n")) << wrong.errors;
    }

    // Steps of the wrong form are refused before anything runs.
    for (const char* steps : {"pin x", "unpin", "pin x main-1.3 9", "pin x main-1.3 -1", "pin x 46.5@main/main-1",
                              "pin x 46.5,6.6@main", "pin x 46.5,east@main/main-1", "pin x 46.5,6.6@/main-1"}) {
        const QxmapRun wrong = runQxmap(std::string("session ") + steps, dir);
        EXPECT_EQ(wrong.status, 2) << steps;
        EXPECT_TRUE(contains(wrong.errors, "qxmap session: ")) << steps << ": " << wrong.errors;
    }

    for (const BackEnd backEnd : {BackEnd::eGLES2, BackEnd::eVulkan}) {
        const bool vulkan = backEnd == BackEnd::eVulkan;
        if (vulkan)
            REQUIRE_VULKAN_DEVICE();
        SCOPED_TRACE(vulkan ? "Vulkan" : "OpenGL ES 2");
        const std::string out = dir.file(vulkan ? "vulkan" : "gles2");
        const QxmapRun run = runQxmap("session --size 320x480 --data-root " + dir.file("data") + " --out-dir " +
                                          out + (vulkan ? " --renderer vulkan" : "") + pins +
                                          "screenshot pinned unpin shop unpin here screenshot unpinned",
                                      dir, "env LANGUAGE=en timeout 100 " + rendererPrefix(backEnd));
        ASSERT_EQ(run.status, 0) << run.errors;
        // Vulkan draws the engine's text, markers and lit sides a little differently: some 1,600 pixels of this
        // floor (of 153,600) against OpenGL ES 2's picture.
        const double fraction = vulkan ? 0.02 : 0.01;
        EXPECT_TRUE(looksLike(out + "/pinned.png", "pinned", fraction));
        // Without the labels the floor is as the floor step draws it.
        EXPECT_TRUE(looksLike(out + "/unpinned.png", "floor", fraction));
    }
}

// The navigation view driven through its views: a route shown by navigate, then the forward and back buttons,
// the list opened and a row picked in it, and instructions reached through the buttons; every step prints
// what shows then. Steps that cannot be done say why; wrong arguments are refused before anything runs.
TEST(QxMapSession, NavigationStepsPageThroughTheShownRoute)
{
    TempDir dir;
    const auto session = [&](const std::string& name, const std::string& steps) {
        return runQxmap("session --size 320x480 --data-root " + dir.file(name) + " --out-dir " + dir.file("out") +
                            steps,
                        dir, "env LANGUAGE=en timeout 150 ");
    };
    const QxmapRun none = session("none", " wait advance 1 next");
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(contains(none.errors, "qxmap session: next: no navigation view is shown\n")) << none.errors;
    const QxmapRun noRoute = session("noRoute", " wait advance 1 navigate");
    EXPECT_EQ(noRoute.status, 1);
    EXPECT_TRUE(contains(noRoute.errors, "no route step came before it")) << noRoute.errors;
    for (const auto& [steps, reason] :
         {std::pair<std::string, std::string>{" instruction two", "instruction needs an instruction number"},
          {" instruction -1", "instruction needs an instruction number"},
          {" list sideways", "list is open or close, not 'sideways'"}}) {
        const QxmapRun wrong = session("wrong", steps);
        EXPECT_EQ(wrong.status, 2) << steps;
        EXPECT_TRUE(contains(wrong.errors, reason)) << steps << ": " << wrong.errors;
    }
    const QxmapRun run = session("navigate", " wait advance 1 route main-0.3 main-2.7 navigate advance 2 "
                                             "next next back list open instruction 2 list open list close "
                                             "instruction 7 instruction 0 back");
    const std::string& out = run.output;
    ASSERT_TRUE(contains(out, "state 9 route\n") && contains(out, "navigate: 13 instructions\n"))
        << out << run.errors;
    EXPECT_EQ(run.status, 1) << "back at the first instruction: " << run.errors;
    // The steps' own lines, without the listeners' calls the camera's moves interleave.
    std::string steps;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("listener ", 0) != 0)
            steps += line + "\n";
    EXPECT_TRUE(contains(steps, "next: instruction 1 of 13\n"
                                "next: instruction 2 of 13\n"
                                "back: instruction 1 of 13\n"
                                "list: list open\n"
                                "instruction: instruction 2 of 13\n"
                                "list: list open\n"
                                "list: list closed\n"
                                "instruction: instruction 7 of 13\n"
                                "instruction: instruction 0 of 13\n"))
        << steps;
    EXPECT_TRUE(contains(run.errors, "qxmap session: back: the navigation view shows no back button here\n"))
        << run.errors;

    const QxmapRun beyond = session("beyond", " wait advance 1 route main-0.3 main-2.7 navigate advance 2 "
                                              "instruction 13");
    EXPECT_EQ(beyond.status, 1);
    EXPECT_TRUE(contains(beyond.errors, "instruction: the route has 13 instructions, no instruction 13\n"))
        << beyond.errors;
}
