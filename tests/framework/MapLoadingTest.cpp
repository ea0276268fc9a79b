// Loading a map through the public map view on the real engine (OpenGL ES 2, headless), as an application
// does: the sample venue from the bundle to the map state, and bundles broken at each step to the error
// state with the failing step's text.
#include "support/EglDevice.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include "application/QxIEngine.h"
#include "framework/ZQRLifeCycleListener.h"
#include "framework/ZQRMapView.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/storage/Paths.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxLayerManager.h"
#include "sdk/framework/ZQRErrorSignal.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/framework/ZQRStateSignal.h"
#include "sdk/loading/ZQREAGLView.h"
#include "sdk/loading/ZQRMapLoader.h"
#include "sdk/parameters/ZQRParametersLoader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using platform::RunLoop;

namespace {

// Replaces every occurrence of from, left to right, in its own copy of the text. The cases use it
// to edit a configuration and to fill in the map folder's path in an expected error.
std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text. Turning archive=" into archive="none- puts the
    // searched text back in place, so resuming at the match itself would find it again forever.
    // For the same reason from must not be empty, as an empty string matches at every position.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A copy of the sample venue's map folder (its bundle in "config"). When the sample has no venue layout
// yet, the parameters fixture's resources stand in for it, so that loading can go past the parameters.
fs::path copySampleVenue(const TempDir& dir)
{
    // The copy lies in the caller's own TempDir, so a case can remove or rewrite files without
    // touching the sample or another case's copy.
    const fs::path root = fs::path(dir.file("map"));
    fs::copy(fs::path(QX_SAMPLE_BUNDLE_DIR).parent_path(), root, fs::copy_options::recursive);
    bool hasLayout = false;
    // The layout may lie at any depth, so the whole tree is searched by file name, and one hit is
    // enough to keep the fixture out.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        hasLayout = hasLayout || entry.path().filename() == "qx_venue_layout.json";
    // The recursive option alone merges into folders that exist but does not overwrite files: a
    // file of the same name already under config/resources makes the copy throw.
    if (!hasLayout)
        fs::copy(testDataPath("params/bundle/resources"), root / "config" / "resources",
                 fs::copy_options::recursive);
    return root;
}

// Passes the whole content of a file through edit and writes the result back in its place. A file
// that can't be opened reads as empty text.
void rewrite(const fs::path& file, const std::function<std::string(std::string)>& edit)
{
    // The content is read in full and the stream closed before the file is opened again, because
    // opening it with trunc empties it.
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::ofstream(file, std::ios::trunc) << edit(text);
}

void removeEvery(const fs::path& root, const std::string& name)
{
    // The paths are gathered first and removed afterwards, since it is unspecified whether a
    // running directory iteration notices files that are removed under it.
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().filename() == name)
            found.push_back(entry.path());
    for (const fs::path& path : found)
        fs::remove(path);
}

// What a host hears from its map view while it loads: the states and the loading signals in order, the
// error texts, and for the dataset-selected signal the engine view's size and whether every layer was
// hidden when it arrived.
struct Loading
{
    // States are written as "state 3" and loading signals by their bare name, so one list shows
    // how the two interleave. Errors are kept apart, so their place among the events is not
    // recorded.
    std::vector<std::string> mEvents;
    std::vector<std::string> mErrors;
    platform::Size mSelectedAt;
    bool mLayersHiddenAtSelection = false;
    // Starts at -1, which is neither of the two states that end the wait in load, so the wait
    // can't end before a state has been heard.
    int64_t mState = -1;
};

// Finds the loader by its type, whatever id it is registered under. The result is null when no
// component is a map loader, and the view must already have its state machine.
std::shared_ptr<ZQRMapLoader> loaderOf(ZQRMapView& view)
{
    std::shared_ptr<ZQRMapLoader> loader;
    for (const auto& [id, component] : view.getMStateMachine()->getComponents())
        if (auto found = std::dynamic_pointer_cast<ZQRMapLoader>(component))
            loader = found;
    return loader;
}

bool everyLayerHidden(QxEngine::QxIEngine& engine)
{
    const auto& layers = engine.getLayerManager()->getLayers();
    // An engine without layers counts as not hidden. Otherwise the loop below would find nothing
    // visible and the check would pass without having looked at a layer.
    if (layers.empty())
        return false;
    for (const auto& layer : layers)
        if (layer->isVisible())
            return false;
    return true;
}

// Runs one complete load in a new view and returns what was heard. The handlers write into the
// local result by reference, so they have to be removed before it is returned.
Loading load(const fs::path& mapPath)
{
    Loading loading;
    ZQRMapView view(platform::Rect{{0, 0}, {320, 480}});
    auto& center = platform::NotificationCenter::defaultCenter();
    // All observers are registered before loadMap, so the first state is heard too. They are tied
    // to this view as sender and share the address of loading as observer, which lets one
    // removeObserver call end them.
    center.addObserver(&loading, "State", &view, [&](const platform::Notification& n) {
        const auto state = std::dynamic_pointer_cast<const ZQRStateSignal>(ZQRSignal::getSignal(n.mUserInfo));
        loading.mState = state->getNewState();
        loading.mEvents.push_back("state " + std::to_string(loading.mState));
    });
    center.addObserver(&loading, "Error", &view, [&](const platform::Notification& n) {
        loading.mErrors.push_back(
            std::dynamic_pointer_cast<const ZQRErrorSignal>(ZQRSignal::getSignal(n.mUserInfo))->getMessage());
    });
    for (const char* name : {"MapLoaded", "ParametersLoaded", "PlaceDataLoaded"})
        center.addObserver(&loading, name, &view,
                           [&](const platform::Notification& n) { loading.mEvents.push_back(n.mName); });
    center.addObserver(&loading, "DatasetSelected", &view, [&](const platform::Notification& n) {
        loading.mEvents.push_back(n.mName);
        // Size and visibility are read inside the handler because the test asks what holds when
        // the signal arrives; loading goes on afterwards and may change both.
        const std::shared_ptr<ZQRMapLoader> loader = loaderOf(view);
        loading.mSelectedAt = loader->getMQxEAGLView()->getFrame().size;
        loading.mLayersHiddenAtSelection = everyLayerHidden(*loader->getEngine());
    });
    view.setMapPath(mapPath.string());
    view.loadMap();
    // State 5 ends a successful load and state 10 a failed one. The time limit keeps a load that
    // reaches neither from hanging the test; its shorter event list then fails the comparison.
    RunLoop::main().runUntil([&] { return loading.mState == 5 || loading.mState == 10; },
                             std::chrono::seconds(60));
    // Work still queued behind the final state is run as well, so that a late signal or a second
    // error shows up in the lists.
    RunLoop::main().runUntilIdle();
    center.removeObserver(&loading);
    return loading;
}

} // namespace

TEST(MapLoading, TheSampleVenueLoadsToTheMapAndEachBrokenStepEndsInTheErrorState)
{
    REQUIRE_EGL_DEVICE();
    TempDir support;
    platform::setApplicationSupportDirectory(support.file("support"));
    platform::setCachesDirectory(support.file("caches"));
    platform::setPreferencesDirectory(support.file("preferences"));
    // Each list extends the one before it, so a broken step can be written as the part of the way
    // it still covers, followed by state 10.
    const std::vector<std::string> toParameters = {"state 0", "state 1", "MapLoaded", "state 2"};
    std::vector<std::string> toSelection = toParameters;
    toSelection.insert(toSelection.end(), {"ParametersLoaded", "state 3", "PlaceDataLoaded", "state 4"});
    std::vector<std::string> toMap = toSelection;
    toMap.insert(toMap.end(), {"DatasetSelected", "state 5"});
    // Takes the events by value, so the shared lists stay unchanged. For example,
    // then(toParameters, {"state 10"}) gives state 0, state 1, MapLoaded, state 2, state 10.
    auto then = [](std::vector<std::string> events, const std::vector<std::string>& more) {
        events.insert(events.end(), more.begin(), more.end());
        return events;
    };

    struct Case
    {
        const char* mBehaviour;
        // Gets the root of the fresh copy and damages it in place before the view sees it.
        std::function<void(const fs::path& root)> mBreak;
        std::vector<std::string> mEvents;
        // The error text's start (the engine's own text follows some); "<root>" stands for the map folder.
        std::string mError;
    };
    // The cases fail at different depths: both qx_config.xml cases after state 1, the missing
    // layout after state 2, the refused dataset after state 4. The first two have the same events,
    // so only the error text tells them apart.
    const Case cases[] = {
        {"the sample venue", [](const fs::path&) {}, toMap, ""},
        {"no qx_config.xml",
         [](const fs::path& root) { fs::remove(root / "config" / "qx_config.xml"); },
         {"state 0", "state 1", "state 10"},
         ZQRMapLoader::mscNoMapViewError},
        {"a configuration the engine refuses",
         [](const fs::path& root) {
             // The file stays where it is but is no longer well-formed XML, so the load gets past
             // finding it and fails on reading it.
             rewrite(root / "config" / "qx_config.xml", [](std::string) { return "<qxconfig"; });
         },
         {"state 0", "state 1", "state 10"},
         "ERROR: Failed to load qx config at path: <root>/config/qx_config.xml with error:"},
        {"no venue layout", [](const fs::path& root) { removeEvery(root, "qx_venue_layout.json"); },
         then(toParameters, {"state 10"}), ZQRParametersLoader::mscVenueLayoutError},
        {"a dataset the engine refuses",
         [](const fs::path& root) {
             // Only the start of each archive value changes, for example from archive="a" to
             // archive="none-a". The configuration stays readable, and the failure waits until the
             // dataset is selected.
             rewrite(root / "config" / "qx_config.xml",
                     [](std::string config) { return replaceAll(config, "archive=\"", "archive=\"none-"); });
         },
         then(toSelection, {"state 10"}), "ERROR: Failed to select dataset with error:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mBehaviour);
        TempDir dir;
        const fs::path root = copySampleVenue(dir);
        c.mBreak(root);
        const Loading loading = load(root);
        EXPECT_EQ(loading.mEvents, c.mEvents);
        // An empty expected error marks the case that must succeed. The message below may index
        // the first error because it is evaluated only when the list is not empty.
        if (c.mError.empty()) {
            EXPECT_TRUE(loading.mErrors.empty()) << loading.mErrors[0];
            // The first dataset loaded on the engine view's own 1 x 1 frames, every layer hidden until explored.
            EXPECT_EQ(loading.mSelectedAt, (platform::Size{1, 1}));
            EXPECT_TRUE(loading.mLayersHiddenAtSelection);
            continue;
        }
        // Exactly one error is expected, and the assertion stops the test before an empty list
        // would be indexed.
        ASSERT_EQ(loading.mErrors.size(), 1u);
        const std::string start = replaceAll(c.mError, "<root>", root.string());
        // Only the beginning is compared, as text from the engine may follow. An error shorter
        // than the expected start simply compares unequal.
        EXPECT_EQ(loading.mErrors[0].substr(0, start.size()), start);
    }
    // The three directories point into support, which goes away with this test, so they are
    // cleared for the tests that run after it in the same process.
    platform::setApplicationSupportDirectory("");
    platform::setCachesDirectory("");
    platform::setPreferencesDirectory("");
}

// The host's life-cycle listener on the real load: set before loadMap, it hears the place-update turn during
// state 3, then the load and the focus, in that order; a listener without operations changes nothing.
TEST(MapLoading, TheLifeCycleListenerHearsTheLoadInOrder)
{
    REQUIRE_EGL_DEVICE();
    TempDir support;
    platform::setApplicationSupportDirectory(support.file("support"));
    platform::setCachesDirectory(support.file("caches"));
    platform::setPreferencesDirectory(support.file("preferences"));
    TempDir dir;
    const fs::path root = copySampleVenue(dir);
    // Both passes load the same copy, each in a new view with its own listener.
    for (const bool withOperations : {true, false}) {
        SCOPED_TRACE(withOperations ? "every operation" : "no operation");
        ZQRMapView view(platform::Rect{{0, 0}, {320, 480}});
        int64_t state = -1;
        std::vector<std::string> heard;
        auto& center = platform::NotificationCenter::defaultCenter();
        center.addObserver(&heard, "State", &view, [&](const platform::Notification& n) {
            state =
                std::dynamic_pointer_cast<const ZQRStateSignal>(ZQRSignal::getSignal(n.mUserInfo))->getNewState();
        });
        auto listener = std::make_shared<ZQRLifeCycleListener>();
        if (withOperations) {
            const auto record = [&](const std::string& name) {
                // The returned operation runs long after record has returned, so it holds its own
                // copy of name. The view, the test's map and the list outlive it and are held by
                // reference.
                return [&, name](ZQRMapView& map) {
                    EXPECT_EQ(&map, &view);
                    heard.push_back(name + " in state " +
                                    std::to_string(view.getMStateMachine()->getCurrentState()));
                };
            };
            listener->mMapReadyForPlaceUpdate = record("mapReadyForPlaceUpdate");
            listener->mMapDidInitializeEngine = record("mapDidInitializeEngine");
            listener->mMapDidLoad = record("mapDidLoad");
            listener->mMapDidGainFocus = record("mapDidGainFocus");
        }
        view.setLifeCycleListener(listener);
        view.setMapPath(root.string());
        view.loadMap();
        RunLoop::main().runUntil([&] { return state == 5 || state == 10; }, std::chrono::seconds(60));
        // The focus operation is heard in state 5, the very state that ends the wait, so the loop
        // runs on until it has nothing left to deliver.
        RunLoop::main().runUntilIdle();
        center.removeObserver(&heard);
        // Checked in both passes: with the operations left unset the load must still arrive at the
        // map instead of failing on a missing one.
        EXPECT_EQ(state, 5);
        if (withOperations)
            EXPECT_EQ(heard, (std::vector<std::string>{"mapReadyForPlaceUpdate in state 3",
                                                       "mapDidInitializeEngine in state 3",
                                                       "mapDidLoad in state 4", "mapDidGainFocus in state 5"}));
        else
            EXPECT_TRUE(heard.empty());
    }
    platform::setApplicationSupportDirectory("");
    platform::setCachesDirectory("");
    platform::setPreferencesDirectory("");
}
