/*
 * Drives the engine object through a TestEngine built from a one-dataset description and checks
 * error texts, loading progress, redraw requests and the services it hands out. Two tests also
 * build a QxEngineImpl on a null viewer, to fix what it answers without one. The tests step frames
 * by hand with update() and render(), so the order of these calls matters: a pending redraw has to
 * be drawn away before a new request can be credited to the call under test.
 */
#include "support/TestEngine.h"

#include "animation/QxAlarm.h"
#include "animation/QxAnimationManager.h"
#include "application/QxFileLoader.h"
#include "application/QxIEngine.h"
#include "application/QxITextureManager.h"
#include "clock/QxTimeHelpers.h"
#include "foundation/QxColor.h"
#include "renderer/QxITexture.h"
#include "renderer/QxRenderer.h"

#include <gtest/gtest.h>

#include <string>

TEST(EngineObject, ErrorCodesHaveTheirTextsWithAndWithoutAViewer)
{
    TestEngine withViewer(datasetsXml({{"d", {"a"}}}));
    QxEngine::QxEngineImpl withoutViewer(nullptr);
    const std::string outOfRange = "Fatal Error, error code out of range, verify the code.";
    struct Case
    {
        int code;
        std::string withViewer;
        std::string withoutViewer;
    };
    // The rows sit on the edges of the code ranges: 204 still has a text while 205 is out of
    // range, and -1 is unknown rather than out of range. Codes 104 and 150 are the ones whose text
    // depends on the viewer.
    const Case cases[] = {
        {0, "No Error", "No Error"},
        {-1, "Unknown error code", "Unknown error code"},
        {9, "Invalid Configuration File: Bad XML parse (modified by hand? corrupted?)",
         "Invalid Configuration File: Bad XML parse (modified by hand? corrupted?)"},
        {104, "Cannot load RenderingTechniques", "Fatal Error, no viewer to obtain error string"},
        {150, "Fatal Error, missing error string: out of range", "Fatal Error, no viewer to obtain error string"},
        {200, "QxIManipulatorManager::selectManipulator: Cannot find the specified manipulator.",
         "QxIManipulatorManager::selectManipulator: Cannot find the specified manipulator."},
        {204, "eInvalidOperation: This operation is not allowed in the current state.",
         "eInvalidOperation: This operation is not allowed in the current state."},
        {205, outOfRange, outOfRange},
        {1000, outOfRange, outOfRange},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(withViewer.engine().getErrorString(c.code), c.withViewer) << c.code;
        EXPECT_EQ(withoutViewer.getErrorString(c.code), c.withoutViewer) << c.code;
    }
    // Never cleared by the engine object.
    withViewer.engine().setLastError(202);
    // Looking up code 0, "No Error", must leave the stored 202 as it is.
    withViewer.engine().getErrorString(0);
    EXPECT_EQ(withViewer.engine().getLastError(), 202);
}

TEST(EngineObject, LoadingFinishesWhenTheQueuesAreDrained)
{
    TestEngine engine(datasetsXml({{"d", {"a"}}}));
    QxEngine::QxIEngine& object = engine.engine();
    // Starting at -1 makes it visible that isLoaded() writes its four reference arguments.
    int counts[4] = {-1, -1, -1, -1};
    ASSERT_EQ(engine.viewer().loadDataset(0), 0);
    EXPECT_FALSE(object.isLoaded(counts[0], counts[1], counts[2], counts[3]));
    EXPECT_GT(counts[0], 0);
    // Frames run the tasks (overlays, techniques, the dataset's scene) and bring the bounds up to date.
    for (int frame = 0; frame < 3; ++frame) {
        engine.context().update();
        engine.context().render();
    }
    EXPECT_TRUE(object.isLoaded(counts[0], counts[1], counts[2], counts[3]));
    EXPECT_EQ(std::vector<int>(counts, counts + 4), (std::vector<int>{0, 0, 0, 0}));

    // The counts are still zero from the call above, yet without a viewer the answer is false:
    // empty queues alone do not mean loaded.
    QxEngine::QxEngineImpl orphan(nullptr);
    EXPECT_FALSE(orphan.isLoaded(counts[0], counts[1], counts[2], counts[3]));
}

TEST(EngineObject, BackgroundColourAndReleasedObjectsAskForAFrame)
{
    TestEngine engine(datasetsXml({{"d", {"a"}}}));
    engine.context().render();
    // Without this baseline, a request left from start-up could satisfy the checks below.
    ASSERT_FALSE(engine.viewer().isRedrawRequested());
    engine.engine().setBackgroundColor(0.25f, 0.5f, 0.75f, 1.0f);
    EXPECT_EQ(engine.viewer().getRenderer()->getClearColor()[2], 0.75f);
    engine.engine().releaseRenderObjects(0);
    EXPECT_TRUE(engine.viewer().isRedrawRequested());
    // A frame in between, so that the next request has to come from reloadTechniques().
    engine.context().render();
    engine.engine().reloadTechniques();
    EXPECT_TRUE(engine.viewer().isRedrawRequested());
}

namespace {

class CountingAlarm : public QxAlarm
{
public:
    explicit CountingAlarm(uint64_t time) : QxAlarm(time) {}
    void fire() override { ++mFired; }
    int mFired = 0;
};

} // namespace

// Each getter is checked for null before its two results are compared, since two null pointers
// would compare equal.
TEST(EngineObject, ServicesAreMadeOnceAndHandedOut)
{
    TestEngine engine(datasetsXml({{"hall", {"a"}}}));
    QxEngine::QxIEngine& api = engine.engine();

    ASSERT_NE(api.getDatabase(), nullptr);
    EXPECT_EQ(api.getDatabase(), api.getDatabase());
    ASSERT_NE(api.getTextureManager(), nullptr);
    EXPECT_EQ(api.getTextureManager(), api.getTextureManager());
    EXPECT_NE(api.getTextureManager()->createColorTexture(QxEngine::QxColor{1, 0, 0, 1}, 2, 2), nullptr);
    ASSERT_NE(api.getFileLoader(), nullptr);
    EXPECT_EQ(api.getFileLoader(), api.getFileLoader());

    // The viewer's alarms fire in its frame, which asks for the next one while any is left.
    QxAnimationManager* alarms = engine.viewer().getAnimationManager();
    ASSERT_NE(alarms, nullptr);
    const auto frame = [&engine] {
        engine.viewer().update();
        engine.context().render();
    };
    // Start-up work may ask for further frames, so a few are run until an update leaves no request
    // behind.
    frame();
    frame();
    engine.viewer().update();
    ASSERT_FALSE(engine.viewer().isRedrawRequested());
    // One alarm is due a microsecond ago, the other 3,600,000,000 microseconds, one hour, ahead,
    // so it cannot fire during the test. The test's own references keep both readable after the
    // manager has run them.
    QxRefPtr<CountingAlarm> due = new CountingAlarm(Qx::getTimeMicroseconds() - 1);
    QxRefPtr<CountingAlarm> later = new CountingAlarm(Qx::getTimeMicroseconds() + 3600000000ull);
    alarms->addRunning(due);
    alarms->addRunning(later);
    engine.viewer().update();
    EXPECT_EQ(due->mFired, 1);
    EXPECT_EQ(later->mFired, 0);
    EXPECT_TRUE(engine.viewer().isRedrawRequested());
    frame();
    alarms->removeRunning(later);
    // The request made while the second alarm was waiting is drawn first; the update after it,
    // with no alarm left, must not make another.
    engine.context().render();
    engine.viewer().update();
    EXPECT_FALSE(engine.viewer().isRedrawRequested());
}
