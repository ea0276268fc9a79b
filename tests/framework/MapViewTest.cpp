// The public map view: its map-source defaults, the component tree it builds and rebuilds, and the signals
// it posts for windows and appearance.
#include "application/QxDataVersion.h"
#include "framework/ZQRBundleInterface.h"
#include "framework/ZQRError.h"
#include "framework/ZQRMapView.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/storage/KeyedArchive.h"
#include "platform/storage/Paths.h"
#include "platform/text/Localization.h"
#include "platform/views/Appearance.h"
#include "platform/views/Window.h"
#include "sdk/framework/ZQRComponent.h"
#include "sdk/framework/ZQRErrorSignal.h"
#include "sdk/framework/ZQRSignal.h"
#include "sdk/framework/ZQRStateClass.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/loading/ZQRSurfaceRenderRequestSignal.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using platform::RunLoop;

namespace {

// What a view's signals of the given names said, in delivery order ("Name" or "Name:detail").
class Heard
{
public:
    // The observers hold this, so the object must stay where it was made. The tests declare it
    // after its view, which makes it go first, and the destructor takes its observers back.
    Heard(const ZQRMapView& view, const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            platform::NotificationCenter::defaultCenter().addObserver(
                this, name, &view, [this](const platform::Notification& n) {
                    std::string entry = n.mName;
                    // The kind of signal decides the detail: a render request gives
                    // "SurfaceRenderRequest:on" or ":off", an error gives "Error:" and its
                    // message. Any other signal leaves the bare name.
                    const auto signal = ZQRSignal::getSignal(n.mUserInfo);
                    if (const auto* render = dynamic_cast<const ZQRSurfaceRenderRequestSignal*>(signal.get()))
                        entry += render->getEnableRenderer() ? ":on" : ":off";
                    if (const auto* error = dynamic_cast<const ZQRErrorSignal*>(signal.get()))
                        entry += ":" + error->getMessage();
                    mEntries.push_back(entry);
                });
    }
    ~Heard() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

    // Everything heard once the main loop has nothing left to do, and forgets it.
    std::vector<std::string> take()
    {
        // The loop is run first so that signals still queued are counted. Moving the list out
        // leaves it empty, so the next call returns only what arrived since this one.
        RunLoop::main().runUntilIdle();
        return std::move(mEntries);
    }

private:
    std::vector<std::string> mEntries;
};

// The main loop and the appearance are shared by all tests in the process. Work left over from an
// earlier test is run off before a test starts, and its own before the next one.
class MapView : public ::testing::Test
{
protected:
    void SetUp() override { RunLoop::main().runUntilIdle(); }
    void TearDown() override
    {
        // The light style is restored before the loop is drained, so that whatever the change sets
        // off is still delivered within this test.
        platform::Appearance::setCurrent(platform::Appearance::eLight);
        RunLoop::main().runUntilIdle();
    }

    // As a member it exists before SetUp and until after TearDown, so both drains happen during
    // its lifetime.
    platform::VirtualClock mClock;
};

// The five map-source values of a view in one piece. The tests fill it by position, so the order
// of the fields matters.
struct MapSource
{
    std::string mPath;
    std::string mHash;
    int32_t mSecretCode;
    std::string mServerURL;
    bool mPrompt;
};

// Reads the values the view itself answers, which can differ from those its bundle component
// holds, as the unloading test shows.
MapSource sourceOf(const ZQRMapView& view)
{
    return {view.getMapPath(), view.getMapHash(), view.getMapSecretCode(), view.getMapServerURL(),
            view.getPromptUserToDownloadMap()};
}

// Compares field by field without stopping at the first difference, so one run shows every value
// that is off, and what names the view it belongs to.
void expectSource(const MapSource& actual, const MapSource& expected, const char* what)
{
    EXPECT_EQ(actual.mPath, expected.mPath) << what;
    EXPECT_EQ(actual.mHash, expected.mHash) << what;
    EXPECT_EQ(actual.mSecretCode, expected.mSecretCode) << what;
    EXPECT_EQ(actual.mServerURL, expected.mServerURL) << what;
    EXPECT_EQ(actual.mPrompt, expected.mPrompt) << what;
}

} // namespace

TEST_F(MapView, LoadingSetsTheMapSourceDefaultsAndAViewWithoutLoadHasNone)
{
    // A view made with a frame or from an archive starts with the default server and the download
    // prompt on. A view made without load starts with neither.
    const MapSource loaded{"", "", 0, ZQRMapView::defaultMapServerURL(), true};
    const MapSource bare{"", "", 0, "", false};

    ZQRMapView framed(platform::Rect{{10, 20}, {320, 480}});
    expectSource(sourceOf(framed), loaded, "made with a frame");
    EXPECT_TRUE(framed.getClipsToBounds());
    EXPECT_NE(framed.getMStateMachine(), nullptr);
    EXPECT_EQ(framed.getMStateMachine()->getCurrentState(), ZQRStateClass::toStateForString("updateBundle"));

    // Only a frame is stored, so the map source, the clipping and the state machine found below
    // come from the view's own set-up and not from the archive.
    platform::KeyedArchive stored("ZQRMapView");
    stored.encodeRect("frame", platform::Rect{{1, 2}, {200, 100}});
    ZQRMapView unarchived(stored);
    expectSource(sourceOf(unarchived), loaded, "from its stored form");
    EXPECT_EQ(unarchived.getFrame().size.width, 200);
    EXPECT_EQ(unarchived.getFrame().size.height, 100);
    EXPECT_TRUE(unarchived.getClipsToBounds());
    EXPECT_NE(unarchived.getMStateMachine(), nullptr);

    const std::shared_ptr<ZQRMapView> without = ZQRMapView::initWithoutLoad();
    expectSource(sourceOf(*without), bare, "without load");
    EXPECT_EQ(without->getMStateMachine(), nullptr);
    EXPECT_EQ(without->getFrame().size.width, 0);
    EXPECT_FALSE(without->getClipsToBounds());

    // Without components the view keeps what it is given and answers the defaults of what it forwards.
    Heard heard(*without, {"State"});
    // Each of the five values differs from what the bare view answered before, so a setter that
    // dropped its value would be noticed.
    without->setMapPath("/maps/venue");
    without->setMapHash("cafe");
    without->setMapSecretCode(-7);
    without->setMapServerURL("https://example.org/maps/");
    without->setPromptUserToDownloadMap(true);
    expectSource(sourceOf(*without), {"/maps/venue", "cafe", -7, "https://example.org/maps/", true}, "set");
    // There is no state machine to start, so loadMap has to pass quietly and no state is
    // announced.
    without->loadMap();
    EXPECT_TRUE(heard.take().empty());
    EXPECT_EQ(without->getCachedMapDescriptorWithIdentifier("cafe"), nullptr);
    // Deleting needs the bundle component, which this view lacks. The call answers false and
    // describes the reason in the caller's error; the null pointer further down shows that a
    // caller may decline the description.
    ZQRError error;
    EXPECT_FALSE(without->deleteCachedMapWithIdentifier("cafe", &error));
    EXPECT_EQ(error.mDomain, ZQRError::sdkDomain());
    EXPECT_EQ(error.mCode, 1);
    EXPECT_EQ(error.mReason, "No Bundle tool interface");
    EXPECT_FALSE(without->deleteCachedMapWithIdentifier("cafe", nullptr));

    // Unloading builds the component tree anew, as it always does, and leaves it waiting for loadMap.
    without->unloadMap();
    ASSERT_NE(without->getMStateMachine(), nullptr);
    EXPECT_TRUE(heard.take().empty());
    expectSource(sourceOf(*without), {"/maps/venue", "cafe", -7, "https://example.org/maps/", true}, "unloaded");
}

TEST_F(MapView, TheDefaultMapServerIsASetting)
{
    // The environment belongs to the whole process, so the earlier value is put back at the end.
    // It is copied at once because setenv may invalidate the pointer from getenv, and the optional
    // keeps "not set" apart from "set but empty".
    const char* saved = std::getenv("QX_MAP_SERVER_URL");
    const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
    struct Case
    {
        const char* setting;
        const char* expected;
    };
    // A null setting removes the variable. An empty one counts as not set and gives the built-in
    // server; any other is taken as written, as the last row shows, where no closing slash is
    // added.
    const Case cases[] = {
        {nullptr, "https://maps.qxmap.example/"},
        {"", "https://maps.qxmap.example/"},
        {"http://127.0.0.1:8123/maps", "http://127.0.0.1:8123/maps"},
    };
    for (const Case& c : cases) {
        if (c.setting)
            ::setenv("QX_MAP_SERVER_URL", c.setting, 1);
        else
            ::unsetenv("QX_MAP_SERVER_URL");
        // The variable is changed between the rounds, so the default has to be read anew on each
        // call. A view made now must start with that same value.
        EXPECT_EQ(ZQRMapView::defaultMapServerURL(), c.expected);
        ZQRMapView view(platform::Rect{});
        EXPECT_EQ(view.getMapServerURL(), c.expected);
    }
    if (previous)
        ::setenv("QX_MAP_SERVER_URL", previous->c_str(), 1);
    else
        ::unsetenv("QX_MAP_SERVER_URL");
}

TEST_F(MapView, LeavingAndEnteringAWindowSwitchesDrawingOffAndOn)
{
    // The view enters and leaves the window both directly and through its container, since drawing
    // has to follow the window and not the immediate superview.
    platform::Window window(platform::Rect{{0, 0}, {320, 480}});
    auto container = std::make_shared<platform::View>(platform::Rect{{0, 0}, {320, 480}});
    auto view = std::make_shared<ZQRMapView>(platform::Rect{{0, 0}, {320, 480}});
    Heard heard(*view, {"SurfaceRenderRequest"});

    container->addSubview(view);
    EXPECT_TRUE(heard.take().empty()) << "not in a window yet";
    window.addSubview(container);
    EXPECT_EQ(heard.take(), std::vector<std::string>{"SurfaceRenderRequest:on"});
    view->removeFromSuperview();
    EXPECT_EQ(heard.take(), std::vector<std::string>{"SurfaceRenderRequest:off"});
    // The container is still in the window, so adding the view switches drawing on at once, and
    // removing the container switches it off. Both requests come before the next take, which shows
    // that they are neither merged nor reordered.
    container->addSubview(view);
    container->removeFromSuperview();
    EXPECT_EQ(heard.take(), (std::vector<std::string>{"SurfaceRenderRequest:on", "SurfaceRenderRequest:off"}));
}

TEST_F(MapView, AChangeOfAppearancePostsOneThemeUpdate)
{
    platform::Window window(platform::Rect{{0, 0}, {320, 480}});
    auto view = std::make_shared<ZQRMapView>(platform::Rect{{0, 0}, {320, 480}});
    auto outOfWindow = std::make_shared<ZQRMapView>(platform::Rect{{0, 0}, {320, 480}});
    // Only this view joins the window. The other one stays outside to show that a change of
    // appearance does not reach it.
    window.addSubview(view);
    Heard heard(*view, {"ThemeUpdated"});
    Heard unheard(*outOfWindow, {"ThemeUpdated"});

    struct Step
    {
        platform::Appearance::Style style;
        size_t updates;
    };
    // Starting from light, the change to dark posts one update, dark again none, and the return to
    // light one. The first row relies on the light style that TearDown leaves behind.
    const Step steps[] = {
        {platform::Appearance::eDark, 1},
        {platform::Appearance::eDark, 0},
        {platform::Appearance::eLight, 1},
    };
    for (const Step& step : steps) {
        platform::Appearance::setCurrent(step.style);
        EXPECT_EQ(heard.take().size(), step.updates) << step.style;
    }
    // The same announcement without a change of style (another trait changed) posts nothing.
    view->appearanceDidChange(platform::Appearance::current());
    EXPECT_TRUE(heard.take().empty());
    // This list was never emptied, so it covers all the steps above at once.
    EXPECT_TRUE(unheard.take().empty());
}

TEST_F(MapView, TheMinimumDataVersionIsTheEnginesWhenNewerThan213)
{
    struct Case
    {
        const char* engine;
        const char* expected;
    };
    const Case cases[] = {
        {"2.1.3", "2.1.3"}, {"2.1.2", "2.1.3"}, {"1.9.9", "2.1.3"},   {"2.1.3.0", "2.1.3"},
        {"2.1.4", "2.1.4"}, {"2.2", "2.2"},     {"10.0.0", "10.0.0"}, {"", "2.1.3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZQRMapView::minDataSDKVersionFor(c.engine), c.expected) << c.engine;
    // The public getter must follow the same rule, applied to the version the engine itself
    // reports.
    EXPECT_EQ(ZQRMapView::getMinDataSDKVersion(), ZQRMapView::minDataSDKVersionFor(QxEngine::getMinDataVersion()));
}

// Unloading throws the components away with what they were given: the old bundle selector does not answer
// the next load, and the new one has no map source until the host sets it again.
TEST_F(MapView, AfterUnloadingTheNextLoadHasNoMapSource)
{
    TempDir dir;
    platform::setApplicationSupportDirectory(dir.file("support"));
    platform::setCachesDirectory(dir.file("caches"));
    platform::setPreferencesDirectory(dir.file("preferences"));
    // The language is fixed before the expected message is looked up, so that this text and the
    // one the view posts later come from the same language.
    platform::setPreferredLanguages({"en"});
    const std::string mapPath = std::filesystem::path(QX_SAMPLE_BUNDLE_DIR).parent_path().string();
    const std::string noMap = "Error:" + ZQRMapView::localizedString("BundleUpdater.NoHashNoAsset");

    ZQRMapView view(platform::Rect{{0, 0}, {320, 480}});
    Heard heard(view, {"BundleReady", "Error"});
    view.setMapPath(mapPath);
    view.setMapHash("");
    // The component is looked up anew each time because unloadMap replaces the tree. A pointer
    // kept from before would go on answering for the old selector.
    const auto bundleComponent = [&view] {
        return std::dynamic_pointer_cast<ZQRBundleInterface>(
            view.getMStateMachine()->getComponent("bundleFactory"));
    };
    ASSERT_NE(bundleComponent(), nullptr);
    // Setting the path on the view has passed it on to the component, and the default server has
    // reached it without being set by the test.
    EXPECT_EQ(bundleComponent()->getMapPath(), mapPath);
    EXPECT_EQ(bundleComponent()->getMapServerURL(), ZQRMapView::defaultMapServerURL());

    view.loadMap();
    // The bundle is ready and loading goes on past the bundle's state (how far depends on the bundle).
    const std::vector<std::string> loaded = heard.take();
    // The assertion protects front, which must not be called on an empty list. Only the first
    // entry is compared, as an error from a later step may follow it.
    ASSERT_FALSE(loaded.empty());
    EXPECT_EQ(loaded.front(), "BundleReady");
    EXPECT_NE(view.getMStateMachine()->getCurrentState(), ZQRStateClass::eUpdateBundle);

    view.unloadMap();
    EXPECT_EQ(view.getMStateMachine()->getCurrentState(), ZQRStateClass::eUpdateBundle);
    // The two answers part here: the view still reports the old path, while the new selector has
    // none. Reading the path back from the view therefore doesn't show what the next load will
    // use.
    EXPECT_EQ(view.getMapPath(), mapPath) << "the view answers what it was last given";
    ASSERT_NE(bundleComponent(), nullptr);
    EXPECT_EQ(bundleComponent()->getMapPath(), "");
    EXPECT_TRUE(heard.take().empty()) << "a new tree waits for loadMap";

    view.loadMap();
    // With neither a path nor a hash in the new selector, the load ends in one error and no
    // BundleReady.
    EXPECT_EQ(heard.take(), std::vector<std::string>{noMap});
    EXPECT_EQ(view.getMStateMachine()->getCurrentState(), ZQRStateClass::eError);

    // Loading again announces the error state once more: nobody acts on it and nothing leads out of it.
    view.loadMap();
    // Only BundleReady and Error are listened to, so the repeated state signal does not appear
    // here. The empty list means that no second error is posted and no bundle is found.
    EXPECT_EQ(heard.take(), std::vector<std::string>{});
    EXPECT_EQ(view.getMStateMachine()->getCurrentState(), ZQRStateClass::eError);

    // The language and the directories are settings outside the view, so they are cleared here,
    // before the folder they point into is gone.
    platform::setPreferredLanguages({});
    platform::setApplicationSupportDirectory("");
    platform::setCachesDirectory("");
    platform::setPreferencesDirectory("");
}
