#include "view/RecordingView.h"

#include "application/QxEngineImpl.h"
#include "application/QxIEnginePostDrawCallback.h"
#include "manipulators/QxManipulator.h"
#include "manipulators/QxManipulatorSet.h"
#include "platform/runtime/RunLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Asks for one more frame from another thread, as a load thread does, inside the window between the
// tick's second look at the request flag and the pausing of the link.
void requestFromAnotherThread(QxEngine::QxViewer& viewer)
{
    std::thread([&viewer] { viewer.requestRedraw(true); }).join();
}

// Runs the action once, the first time it is called.
std::function<void()> once(std::function<void()> action)
{
    auto pending = std::make_shared<std::function<void()>>(std::move(action));
    return [pending] {
        if (*pending) {
            auto run = std::move(*pending);
            *pending = nullptr;
            run();
        }
    };
}

} // namespace

TEST(FrameLoop, TicksFollowRequestsSuspensionAndMode)
{
    struct Case
    {
        const char* name;
        bool renderOnDemand;
        // Runs after the start has settled; it ticks the link itself.
        std::function<void(RecordingView&, UpdateHook&)> script;
        int updates;
        // Per frame: drawn with a redraw request that asks for a further frame.
        std::vector<bool> frames;
        bool pausedAtEnd;
    };
    const Case cases[] = {
        {"idle on demand", true, [](RecordingView& view, UpdateHook&) { view.tick(3); }, 0, {}, true},
        {"one request, one update and one frame",
         true,
         [](RecordingView& view, UpdateHook&) {
             view.requestRendering();
             EXPECT_FALSE(view.isPaused());
             view.tick(3);
         },
         1,
         {false},
         true},
        {"a request during the update keeps the link for the next frame",
         true,
         [](RecordingView& view, UpdateHook& hook) {
             hook.mAction = once([&view] { view.viewer().requestRedraw(true); });
             view.requestRendering();
             view.tick(1);
             EXPECT_FALSE(view.isPaused());
             view.tick(2);
         },
         2,
         {true, false},
         true},
        {"a request from another thread while the frame is drawn is not lost",
         true,
         [](RecordingView& view, UpdateHook&) {
             view.mOnFrame = once([&view] { requestFromAnotherThread(view.viewer()); });
             view.requestRendering();
             view.tick(1);
             EXPECT_FALSE(view.isPaused()) << "the link paused with a request pending";
             view.tick(3);
         },
         3,
         {false, true, false},
         true},
        {"suspended on demand: the request waits, resuming draws",
         true,
         [](RecordingView& view, UpdateHook&) {
             view.setRenderSuspended(true);
             view.requestRendering();
             view.viewer().requestRedraw(true);
             view.tick(3);
             EXPECT_TRUE(view.mFrames.empty());
             EXPECT_EQ(view.mUpdates, 0);
             view.setRenderSuspended(false);
             view.tick(3);
         },
         2,
         {true, false},
         true},
        {"update suspended: frames on request, no update",
         true,
         [](RecordingView& view, UpdateHook&) {
             view.setUpdateSuspended(true);
             view.requestRendering();
             view.tick(2);
         },
         0,
         {false},
         true},
        {"continuous: every tick updates and draws asking for more",
         false,
         [](RecordingView& view, UpdateHook&) { view.tick(3); },
         3,
         {true, true, true},
         false},
        {"continuous suspended: nothing",
         false,
         [](RecordingView& view, UpdateHook&) {
             view.setRenderSuspended(true);
             view.tick(3);
         },
         0,
         {},
         false},
        {"switching to continuous after the start is refused",
         true,
         [](RecordingView& view, UpdateHook&) {
             testing::internal::CaptureStdout();
             view.setRenderOnDemand(false);
             const std::string log = testing::internal::GetCapturedStdout();
             EXPECT_NE(log.find("WARNING: QxEAGLView setRenderOnDemand called after startAnimation has been "
                                "called, ignoring"),
                       std::string::npos)
                 << log;
             EXPECT_TRUE(view.renderOnDemand());
             view.tick(3);
         },
         0,
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingView view;
        view.setRenderOnDemand(c.renderOnDemand);
        view.startAnimation();
        ASSERT_NE(view.getDisplayLink(), nullptr);
        UpdateHook hook;
        view.viewer().addListener(QxEngine::QxViewer::eUpdateBegin, &hook, false);
        if (c.renderOnDemand) {
            // The window size sent at the start asks for the first frames.
            EXPECT_FALSE(view.isPaused());
            view.settle();
            ASSERT_TRUE(view.isPaused());
        } else {
            EXPECT_FALSE(view.isPaused());
            view.forget();
        }
        c.script(view, hook);
        EXPECT_EQ(view.mUpdates, c.updates);
        EXPECT_EQ(view.mFrames, c.frames);
        EXPECT_EQ(view.isPaused(), c.pausedAtEnd);
        view.viewer().removeListener(QxEngine::QxViewer::eUpdateBegin, &hook);
    }
}

namespace {

class CountingManipulator : public QxManipulator
{
public:
    std::string getName() const override { return "counting"; }
    void configure(QxEngine::QxSceneHost*) override {}
    void deactivate() override { ++mDeactivations; }
    int mDeactivations = 0;
};

class RecordingCallback : public QxEngine::QxIEnginePostDrawCallback
{
public:
    void postDraw(QxEngine::QxIEngineContext* context) override { mContexts.push_back(context); }
    std::vector<QxEngine::QxIEngineContext*> mContexts;
};

} // namespace

TEST(FrameLoop, ResumingRenderingResetsTheCurrentManipulator)
{
    RecordingView view;
    view.startAnimation();
    view.settle();
    auto* manipulator = new CountingManipulator();
    view.getEngineContext()->getManipulatorSet().setCustomManipulator(manipulator);
    view.setRenderSuspended(true);
    EXPECT_EQ(manipulator->mDeactivations, 0);
    view.setRenderSuspended(false);
    EXPECT_EQ(manipulator->mDeactivations, 1);
    EXPECT_FALSE(view.isPaused());
    view.getEngineContext()->getManipulatorSet().setCurrentManipulator(QxManipulatorSet::mscNoIndex);
    delete manipulator;
}

TEST(FrameLoop, PostDrawCallbacksRunAfterEachFrameWithAHandleBackToTheView)
{
    RecordingView view;
    view.startAnimation();
    view.settle();
    QxEngine::QxRefPtr<RecordingCallback> callback(new RecordingCallback());
    auto* engine = static_cast<QxApplication::QxApplicationImpl*>(view.getApplication())->getEngineImpl();
    engine->addPostDrawCallback(callback);
    view.requestRendering();
    view.tick(2);
    ASSERT_EQ(callback->mContexts.size(), 1u);
    QxEngine::QxIEngineContext* handle = callback->mContexts.front();
    EXPECT_EQ(handle, view.getEngineContextHandle());
    EXPECT_EQ(static_cast<QxEAGLViewContextHandle*>(handle)->getView(), &view);
    EXPECT_EQ(handle->getViewer(), &view.viewer());
    EXPECT_EQ(handle->getManipulatorManager(), view.getEngineContext()->getManipulatorManager());
    engine->removePostDrawCallback(callback);
}

TEST(FrameLoop, SettingsBeforeTheStartAndWithoutAnApplicationAreHarmless)
{
    RecordingView view;
    EXPECT_EQ(view.frameInterval(), 1);
    view.setFrameInterval(4);
    EXPECT_EQ(view.frameInterval(), 1);
    // Without an application nothing reaches an engine, and nothing breaks.
    view.requestRendering();
    view.requestRedraw(true);
    view.updateScene();
    view.renderSceneCallPostDrawCallbacks();
    view.setRenderSuspended(true);
    view.setRenderSuspended(false);
    view.touchesBegan({{1.0, 2.0}});
    EXPECT_EQ(view.getDisplayLink(), nullptr);
    EXPECT_EQ(view.getEngineContextHandle()->getViewer(), nullptr);

    // A request made before the start is drawn by the first ticks.
    view.startAnimation();
    EXPECT_FALSE(view.isPaused());
    view.setFrameInterval(2);
    EXPECT_EQ(view.frameInterval(), 2);
    EXPECT_EQ(view.getDisplayLink()->getFrameInterval(), 2);
}

TEST(FrameLoop, TheWindowSizeFollowsTheBoundsAndIsSentOnlyWhenItChanges)
{
    RecordingView view;
    view.startAnimation();
    view.settle();
    EXPECT_EQ(view.viewer().getScreen().mWidth, 320u);
    EXPECT_EQ(view.viewer().getScreen().mHeight, 240u);

    // The same size again sends nothing: no frame is asked for.
    view.setInterfaceOrientation(3);
    EXPECT_EQ(view.getInterfaceOrientation(), 3);
    EXPECT_TRUE(view.isPaused());
    view.layoutSubviews();
    EXPECT_EQ(view.mSurfacesDestroyed, 0);

    // A new size drops the surface and sends the size; the next frame makes the surface again.
    view.setFrame({{0.0, 0.0}, {200.5, 100.0}});
    view.layoutIfNeeded();
    EXPECT_EQ(view.mSurfacesDestroyed, 1);
    EXPECT_EQ(view.viewer().getScreen().mWidth, 200u);
    EXPECT_EQ(view.viewer().getScreen().mHeight, 100u);
    view.settle();
    EXPECT_EQ(view.glFrameSize(), (platform::Size{200.5, 100.0}));

    // A new content scale is a new pixel size with the same window size.
    view.setContentScaleFactor(2.0);
    view.layoutIfNeeded();
    EXPECT_EQ(view.mSurfacesDestroyed, 1);
    EXPECT_EQ(view.viewer().getScreen().mWidth, 200u);
}

TEST(FrameLoop, SurfaceSettingsRedrawOnlyWhenTheyChange)
{
    struct Case
    {
        const char* name;
        bool renderOnDemand;
        std::function<void(RecordingView&)> change;
        int surfacesDestroyed;
        size_t framesDrawn;
    };
    const Case cases[] = {
        {"same multisampling", true, [](RecordingView& v) { v.setMultisample(false); }, 0, 0},
        {"same back-buffer setting", true, [](RecordingView& v) { v.setPreserveBackbuffer(false); }, 0, 0},
        {"multisampling on demand", true, [](RecordingView& v) { v.setMultisample(true); }, 1, 1},
        {"multisampling, continuous", false, [](RecordingView& v) { v.setMultisample(true); }, 1, 0},
        {"back buffer, continuous", false, [](RecordingView& v) { v.setPreserveBackbuffer(true); }, 1, 1},
        {"capture", true,
         [](RecordingView& v) {
             v.setMultisample(true);
             v.forget();
             v.captureToImage();
             EXPECT_TRUE(v.multisample());
             EXPECT_FALSE(v.preserveBackbuffer());
         },
         // Multisampling off and the back buffer kept for the picture, then both back.
         4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingView view;
        view.setRenderOnDemand(c.renderOnDemand);
        view.startAnimation();
        view.tick(3);
        view.forget();
        c.change(view);
        EXPECT_EQ(view.mSurfacesDestroyed, c.surfacesDestroyed);
        EXPECT_EQ(view.mFrames.size(), c.framesDrawn);
    }
}

TEST(FrameLoop, ViewPointsMapToSurfacePixels)
{
    RecordingView view;
    view.startAnimation();
    view.setContentScaleFactor(2.0);
    view.layoutIfNeeded();
    view.settle();
    EXPECT_EQ(view.convertPointFromViewToSurface({160.0, 60.0}), (platform::Point{320.0, 120.0}));
    EXPECT_EQ(view.convertRectFromViewToSurface({{10.0, 20.0}, {30.0, 40.0}}),
              (platform::Rect{{20.0, 40.0}, {60.0, 80.0}}));
    // An empty view maps to the origin rather than dividing by zero.
    view.setFrame({{0.0, 0.0}, {0.0, 0.0}});
    EXPECT_EQ(view.convertPointFromViewToSurface({5.0, 5.0}), (platform::Point{0.0, 0.0}));
}

// The link on the main run loop, as a host runs it: a request from another thread wakes the paused link,
// its frames are drawn on the loop's thread and the link pauses again. A view that goes away takes its link
// off the loop.
TEST(FrameLoop, OnTheMainRunLoopARequestWakesTheLinkAndADestroyedViewLeavesIt)
{
    platform::RunLoop& loop = platform::RunLoop::main();
    auto view = std::make_unique<RecordingView>();
    view->startAnimation();
    ASSERT_TRUE(loop.runUntil([&] { return view->isPaused(); }, std::chrono::seconds(10)));
    view->forget();

    // The scene marked for drawing asks once more at the end of the update: two frames, the last one
    // asking for nothing.
    std::thread([&] { view->viewer().requestRedraw(true); }).join();
    EXPECT_TRUE(
        loop.runUntil([&] { return !view->mFrames.empty() && view->isPaused(); }, std::chrono::seconds(10)));
    EXPECT_EQ(view->mFrames, (std::vector<bool>{true, false}));

    view->requestRendering();
    view.reset();
    // Nothing of the view may run any more.
    loop.runUntil([] { return false; }, std::chrono::milliseconds(50));
}
