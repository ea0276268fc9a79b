#include "support/TestEngine.h"

#include "application/loading/QxPendingTask.h"
#include "camera/QxEventHandlerList.h"
#include "camera/QxInputEvent.h"
#include "clock/QxClock.h"
#include "clock/QxTimeHelpers.h"
#include "modes/QxModeHandler.h"
#include "modes/QxModeManager.h"
#include "renderer/QxRecordingRenderer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// The engine clock at a time the test sets, in seconds.
class FakeClock
{
public:
    // The engine's start is recorded at the fake time 0, so that elapsed times are the times set here.
    FakeClock()
    {
        set(0.0);
        QxClock::setSource(&read);
        qxGetTimeOfDay();
    }
    ~FakeClock()
    {
        QxClock::setSource(nullptr);
        qxGetTimeOfDay();
    }
    static void set(double seconds) { sMicroseconds = static_cast<int64_t>(std::llround(seconds * 1e6)); }

private:
    static QxClock::Time read() { return QxClock::Time{sMicroseconds / 1000000, sMicroseconds % 1000000}; }
    static inline int64_t sMicroseconds = 0;
};

// Records the events that reach the end of a handler list; can consume them or act on the list.
class RecordingHandler : public QxIEventHandler
{
public:
    explicit RecordingHandler(std::string name = "", std::vector<std::string>* calls = nullptr)
        : mName(std::move(name)), mCalls(calls)
    {}
    bool handleEvent(QxInputEvent* event) override
    {
        if (mCalls)
            mCalls->push_back(mName);
        mEvents.push_back(event);
        if (mConsume)
            event->setConsumed();
        if (mAction) {
            auto action = mAction;
            mAction = nullptr;
            action();
        }
        return mAnswer;
    }

    std::string mName;
    std::vector<std::string>* mCalls;
    std::vector<QxRefPtr<QxInputEvent>> mEvents;
    bool mConsume = false;
    bool mAnswer = false;
    std::function<void()> mAction;
};

struct Touch
{
    QxInputEvent::Type type;
    double time;
    // Window pixels of the default 640 x 480 window.
    std::vector<std::pair<float, float>> points;
};

} // namespace

TEST(EngineContext, TouchesBecomeClicksAndDoubleClicks)
{
    using T = QxInputEvent;
    const auto press = [](double t, float x = 320, float y = 240) {
        return Touch{T::eTouchPointPress, t, {{x, y}}};
    };
    const auto release = [](double t, float x = 320, float y = 240) {
        return Touch{T::eTouchPointRelease, t, {{x, y}}};
    };
    struct Case
    {
        const char* what;
        std::vector<Touch> touches;
        std::vector<QxInputEvent::Type> expected;
    };
    // The click distance 0.1 of the window is 64 pixels across and 48 down.
    const Case cases[] = {
        {"a quick tap", {press(1.0), release(1.2)}, {T::eSynthClick}},
        {"held for 0.3 s", {press(1.0), release(1.3)}, {}},
        {"two fingers",
         {{T::eTouchPointPress, 1.0, {{1, 1}, {5, 5}}}, {T::eTouchPointRelease, 1.1, {{1, 1}, {5, 5}}}},
         {}},
        {"a move in between", {press(1.0), {T::eTouchPointMove, 1.05, {{330, 240}}}, release(1.1)}, {}},
        {"a release without a press", {release(1.0)}, {}},
        {"a double tap",
         {press(1.0), release(1.1), press(1.2), release(1.3)},
         {T::eSynthClick, T::eSynthDoubleClick}},
        {"a second tap just inside the distance",
         {press(1.0), release(1.1), press(1.2, 383, 287), release(1.3, 383, 287)},
         {T::eSynthClick, T::eSynthDoubleClick}},
        {"a second tap beyond the distance",
         {press(1.0), release(1.1), press(1.2, 385, 240), release(1.3, 385, 240)},
         {T::eSynthClick, T::eSynthClick}},
        {"a second tap too late",
         {press(1.0), release(1.1), press(1.35), release(1.45)},
         {T::eSynthClick, T::eSynthClick}},
        {"a third tap clicks again",
         {press(1.0), release(1.1), press(1.15), release(1.2), press(1.25), release(1.3)},
         {T::eSynthClick, T::eSynthDoubleClick, T::eSynthClick}},
    };
    FakeClock clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QxEngine::QxEngineContextImpl context;
        RecordingHandler recorder;
        context.getHandlerList().add(&recorder);
        for (const Touch& touch : c.touches) {
            FakeClock::set(touch.time);
            QxRefPtr<QxInputEvent> event(new QxInputEvent(touch.type));
            for (auto [x, y] : touch.points)
                event->addTouchPoint(x, y);
            context.processEvent(event);
        }
        std::vector<QxInputEvent::Type> synthesised;
        for (const QxRefPtr<QxInputEvent>& event : recorder.mEvents) {
            if (event->mType == T::eSynthClick || event->mType == T::eSynthDoubleClick) {
                synthesised.push_back(event->mType);
                // A copy of the release: normalised point, stamped like any event.
                EXPECT_EQ(event->mEngineContext, &context);
                EXPECT_LE(event->getTouchPoints()[0][0], 1.0f);
            }
        }
        EXPECT_EQ(synthesised, c.expected);
    }
}

TEST(EngineContext, EventsAreStampedAndNormalisedBeforeOtherHandlers)
{
    FakeClock clock;
    FakeClock::set(7.5);
    QxEngine::QxEngineContextImpl context;
    RecordingHandler recorder;
    context.getHandlerList().add(&recorder);
    QxRefPtr<QxInputEvent> press(new QxInputEvent(QxInputEvent::eTouchPointPress));
    press->addTouchPoint(-20.0f, 120.0f);
    press->addTouchPoint(960.0f, 480.0f);
    press->setConsumed();
    context.processEvent(press);
    ASSERT_EQ(recorder.mEvents.size(), 1u);
    EXPECT_DOUBLE_EQ(press->mTime, 7.5);
    EXPECT_EQ(press->mViewer, context.getViewer());
    EXPECT_EQ(press->mEngineContext, &context);
    // Clamped to the window, then divided by its size.
    EXPECT_FLOAT_EQ(press->getTouchPoints()[0][0], 0.0f);
    EXPECT_FLOAT_EQ(press->getTouchPoints()[0][1], 0.25f);
    EXPECT_FLOAT_EQ(press->getTouchPoints()[1][0], 1.0f);
    EXPECT_FLOAT_EQ(press->getTouchPoints()[1][1], 1.0f);

    // Each touch event is linked to the one before it, and only to it.
    QxRefPtr<QxInputEvent> move(new QxInputEvent(QxInputEvent::eTouchPointMove));
    move->addTouchPoint(10.0f, 10.0f);
    context.processEvent(move);
    QxRefPtr<QxInputEvent> release(new QxInputEvent(QxInputEvent::eTouchPointRelease));
    release->addTouchPoint(10.0f, 10.0f);
    context.processEvent(release);
    EXPECT_EQ(release->mPreviousTouchEvent.get(), move.get());
    EXPECT_EQ(move->mPreviousTouchEvent.get(), nullptr);

    // Ticks pass through the handlers too, untouched by the normaliser.
    context.update();
    ASSERT_FALSE(recorder.mEvents.empty());
    EXPECT_EQ(recorder.mEvents.back()->mType, QxInputEvent::eUpdate);
    EXPECT_EQ(recorder.mEvents.back()->mPreviousTouchEvent.get(), nullptr);
}

TEST(EventHandlerList, DispatchStopsAtAConsumerAndFollowsChangesToTheList)
{
    QxEventHandlerList empty;
    QxRefPtr<QxInputEvent> event(new QxInputEvent(QxInputEvent::eFrame));
    EXPECT_FALSE(empty.handleEvent(event.get()));

    std::vector<std::string> calls;
    RecordingHandler a("a", &calls), b("b", &calls), c("c", &calls), late("late", &calls);
    QxEventHandlerList list;
    list.add(&a);
    list.add(&b);
    list.add(&c);

    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        std::vector<std::string> expected;
        bool result;
    };
    const Case cases[] = {
        {"all in order", [] {}, {"a", "b", "c"}, false},
        {"a consumer stops the dispatch; earlier answers count",
         [&] {
             a.mAnswer = true;
             b.mConsume = true;
         },
         {"a", "b"},
         true},
        {"a handler added during the dispatch is reached",
         [&] { a.mAction = [&] { list.add(&late); }; },
         {"a", "b", "c", "late"},
         false},
        {"removing a handler during the dispatch skips the one after it",
         [&] { a.mAction = [&] { list.remove(&a); }; },
         {"a", "c", "late"},
         false},
        {"a handler added twice runs twice; one remove takes both out",
         [&] {
             list.add(&b);
             list.add(&b);
             list.remove(&late);
         },
         {"b", "c", "b", "b"},
         false},
    };
    for (const Case& c : cases) {
        a.mAnswer = false;
        b.mConsume = false;
        c.arrange();
        calls.clear();
        QxRefPtr<QxInputEvent> fresh(new QxInputEvent(QxInputEvent::eFrame));
        EXPECT_EQ(list.handleEvent(fresh.get()), c.result) << c.what;
        EXPECT_EQ(calls, c.expected) << c.what;
    }
    list.remove(&b);
    calls.clear();
    list.handleEvent(event.get());
    EXPECT_EQ(calls, (std::vector<std::string>{"c"}));
}

namespace {

class RecordingMode : public QxEngine::QxModeHandler
{
public:
    RecordingMode(std::string name, std::vector<std::string>& calls)
        : QxModeHandler(nullptr), mName(std::move(name)), mCalls(calls)
    {}
    void activate(void* argument) override
    {
        mCalls.push_back(mName + " activate " + (argument ? *static_cast<std::string*>(argument) : "null"));
    }
    void deactivate() override { mCalls.push_back(mName + " deactivate"); }
    void preRender() override { mCalls.push_back(mName + " frame"); }

    std::string mName;
    std::vector<std::string>& mCalls;
};

} // namespace

TEST(EngineContext, ModesAreEnteredOnceADatasetCanBeShownAndGetEveryDrawnFrame)
{
    std::vector<std::string> calls;
    TestEngine engine(datasetsXml({{"first", {"floors"}}}));
    QxEngine::QxModeManager& modes = *engine.context().getModeManager();
    RecordingMode* a = new RecordingMode("a", calls);
    RecordingMode b("b", calls);
    EXPECT_TRUE(modes.registerMode("a", a, false));
    EXPECT_TRUE(modes.registerMode("b", &b, true));
    EXPECT_FALSE(modes.registerMode("b", a, false));
    EXPECT_FALSE(modes.registerMode("", &b, true));
    std::string three = "3";
    std::string five = "5";
    std::string six = "6";
    EXPECT_FALSE(modes.setMode("missing", &three));
    EXPECT_EQ(modes.getCurrentModeName(), "");

    // No dataset yet: current without activating.
    EXPECT_TRUE(modes.setMode("a", &three));
    EXPECT_EQ(calls, std::vector<std::string>{});
    ASSERT_EQ(engine.viewer().loadDataset(0), 0);
    EXPECT_EQ(calls, std::vector<std::string>{"a activate null"});
    EXPECT_TRUE(modes.setMode("b", &five));
    EXPECT_TRUE(modes.setMode("b", &six));
    EXPECT_EQ(calls, (std::vector<std::string>{"a activate null", "a deactivate", "b activate 5", "b deactivate",
                                               "b activate 6"}));

    // Only drawn frames reach the mode. The tasks queued by construction and set-up run (and draw) first.
    engine.context().render();
    calls.clear();
    engine.context().render();
    engine.viewer().requestRedraw(false);
    engine.context().render();
    engine.context().render();
    EXPECT_EQ(calls, std::vector<std::string>{"b frame"});
    EXPECT_FALSE(engine.viewer().isRedrawRequested());

    // A mode taken back is neither left nor called again; the name stays current.
    EXPECT_EQ(modes.unregisterMode("b"), &b);
    calls.clear();
    engine.viewer().requestRedraw(false);
    engine.context().render();
    EXPECT_EQ(calls, std::vector<std::string>{});
    EXPECT_EQ(modes.getCurrentModeName(), "b");
}

TEST(EngineContext, FrameRateFlagsSetThePeriodsUntilAnotherConfigurationSetsThem)
{
    TempDir dir;
    QxEngine::QxEngineContextImpl context;
    QxEngine::QxViewer& viewer = *context.getViewer();
    struct Case
    {
        std::string flags;
        double update;
        double render;
    };
    const Case cases[] = {
        {"", -1.0, -1.0},
        {R"(<flag name="updateFrameRateLimit" value="30"/><flag name="renderFrameRateLimit" value="0"/>)",
         1000.0 / 30.0, -1.0},
        {R"(<flag name="renderFrameRateLimit" value="50"/><flag name="updateFrameRateLimit" value="-4"/>)",
         1000.0 / 30.0, 20.0},
        {"", 1000.0 / 30.0, 20.0},
    };
    for (const Case& c : cases) {
        const std::string path = dir.write("qx_config.xml", "<qxconfig><flags>" + c.flags + "</flags></qxconfig>");
        ASSERT_EQ(viewer.setupFromConfiguration(path, 0, ""), 0);
        EXPECT_NEAR(context.getUpdatePeriod(), c.update, 1e-9) << c.flags;
        EXPECT_NEAR(context.getRenderPeriod(), c.render, 1e-9) << c.flags;
    }
}

namespace {

// Moves the fake clock on when the update event passes, as a step's own work would.
class ClockAdvancer : public QxIEventHandler
{
public:
    bool handleEvent(QxInputEvent* event) override
    {
        if (event->mType == QxInputEvent::eUpdate)
            FakeClock::set(event->mTime + mStepSeconds);
        return false;
    }
    double mStepSeconds = 0.0;
};

class AdvancingTask : public QxPendingTask
{
public:
    explicit AdvancingTask(double seconds) : mSeconds(seconds) {}
    void run() override
    {
        FakeClock::set(mSeconds);
        mRan = true;
    }
    double mSeconds;
    bool mRan = false;
};

double millisecondsOf(const std::function<void()>& step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

TEST(EngineContext, StepsSleepForWhatIsLeftOfTheirPeriod)
{
    FakeClock clock;
    TempDir dir;
    QxEngine::QxEngineContextImpl context;
    QxEngine::QxViewer& viewer = *context.getViewer();
    ASSERT_EQ(viewer.setupFromConfiguration(
                  dir.write("qx_config.xml", R"(<qxconfig><flags><flag name="updateFrameRateLimit" value="30"/>
                      <flag name="renderFrameRateLimit" value="30"/></flags></qxconfig>)"),
                  0, ""),
              0);
    ClockAdvancer advancer;
    context.getHandlerList().add(&advancer);

    // 33.3 ms per step: a step of 5 ms sleeps 28 ms, one of 40 ms does not sleep.
    advancer.mStepSeconds = 0.005;
    FakeClock::set(1.0);
    EXPECT_GE(millisecondsOf([&] { context.update(); }), 27.0);
    advancer.mStepSeconds = 0.040;
    FakeClock::set(2.0);
    EXPECT_LT(millisecondsOf([&] { context.update(); }), 20.0);

    // A render step without a redraw draws nothing but still paces. The tasks queued by construction and
    // set-up run first, outside the measured step.
    viewer.runPendingTasks();
    viewer.draw();
    const unsigned frames = viewer.getFrameCount();
    FakeClock::set(3.0);
    EXPECT_GE(millisecondsOf([&] { context.render(); }), 27.0);
    EXPECT_EQ(viewer.getFrameCount(), frames);
    // The pending work of the load threads runs first, inside the period.
    QxRefPtr<AdvancingTask> task(new AdvancingTask(4.010));
    FakeClock::set(4.0);
    viewer.postTask(task);
    EXPECT_GE(millisecondsOf([&] { context.render(); }), 22.0);
    EXPECT_TRUE(task->mRan);
}

namespace {

// Writes "frame" into the renderer's record when the frame event passes, and keeps the screen it carried.
class FrameMarker : public QxIEventHandler
{
public:
    explicit FrameMarker(QxRecordingRenderer& renderer) : mRenderer(renderer) {}
    bool handleEvent(QxInputEvent* event) override
    {
        if (event->mType == QxInputEvent::eFrame) {
            mRenderer.mLog.push_back("frame");
            mScreens.push_back(event->mWindowState.mOrientation);
        }
        return false;
    }
    QxRecordingRenderer& mRenderer;
    std::vector<unsigned> mScreens;
};

// The first word of each line: the calls without their arguments.
std::vector<std::string> callsOf(const QxRecordingRenderer::Log& log)
{
    std::vector<std::string> calls;
    for (const std::string& line : log)
        calls.push_back(line.substr(0, line.find(' ')));
    return calls;
}

} // namespace

// The renderer's errors are looked at before the frame's event and after the frame (its draw and the
// dataset's notice), so that an error is reported with the frame that made it; a step without a frame
// checks nothing but still ends the frame its pending work opened.
TEST(EngineContext, AFrameIsDrawnBetweenTwoErrorChecks)
{
    TestEngine engine(datasetsXml({{"first", {"floors"}}}));
    auto owned = std::make_unique<QxRecordingRenderer>();
    QxRecordingRenderer& renderer = *owned;
    engine.viewer().setRenderer(std::move(owned));
    FrameMarker marker(renderer);
    engine.context().getHandlerList().add(&marker);
    // The tasks queued by construction and set-up run first.
    engine.context().update();
    engine.context().render();

    renderer.clear();
    engine.viewer().requestRedraw(false);
    engine.context().render();
    EXPECT_EQ(callsOf(renderer.lines({"checkError", "frame", "startFrame", "clearBuffers", "endFrame"})),
              (std::vector<std::string>{"checkError", "frame", "checkError", "checkError", "startFrame",
                                        "clearBuffers", "checkError", "endFrame"}));

    renderer.clear();
    engine.context().render();
    EXPECT_EQ(renderer.lines({"checkError", "frame"}), QxRecordingRenderer::Log{});
    engine.context().getHandlerList().remove(&marker);
}

// A host turns the screen through the context: the context reports the new mode at once, and the next frame
// is drawn for it, with the full depth range while the turn lasts (a second) and the culled one after. The
// device's last turn is process-wide: this fake clock starts the engine's anew, so a turn another test made
// at a later time holds nothing back here, and the device is left in portrait, where it starts.
TEST(EngineContext, TheScreenTurnsThroughTheContextAndTheNextFrameIsDrawnTurned)
{
    FakeClock clock;
    TestEngine engine(datasetsXml({{"first", {"floors"}}}));
    QxEngine::QxEngineContextImpl& context = engine.context();
    QxEngine::QxViewer& viewer = engine.viewer();
    auto owned = std::make_unique<QxRecordingRenderer>();
    QxRecordingRenderer& renderer = *owned;
    viewer.setRenderer(std::move(owned));
    FrameMarker marker(renderer);
    context.getHandlerList().add(&marker);
    viewer.updateProjection(300, 200);
    const float fullFar = viewer.getMaximumFar();
    const float culledFar = viewer.getMinimumNear() * viewer.getFarToNearRatio();
    ASSERT_NE(fullFar, culledFar);
    // Through the handle a post-draw callback is given, as through the context itself.
    QxEngine::QxIEngineContext& handle = context;

    // What construction and set-up queued runs first.
    FakeClock::set(39.0);
    context.update();
    context.render();

    enum Action
    {
        eNone,
        eDevice,
        eNext
    };
    struct Case
    {
        const char* what;
        double time;
        Action action;
        bool landscape;
        bool side;
        unsigned mode;
        float far;
    };
    const Case cases[] = {
        {"settled", 40.0, eNone, false, false, 0, culledFar},
        {"the device turns to landscape", 41.0, eDevice, true, true, 2, fullFar},
        {"within the turn", 41.5, eNone, false, false, 2, fullFar},
        {"too soon after the last turn", 41.3, eDevice, true, false, 2, fullFar},
        {"the last frame of the turn", 42.0, eNone, false, false, 2, fullFar},
        {"after the turn", 42.1, eNone, false, false, 2, culledFar},
        {"the other side", 43.0, eDevice, true, false, 4, fullFar},
        {"the first frame past the end of that turn is still its last", 44.1, eNone, false, false, 4, fullFar},
        {"the same again", 44.5, eDevice, true, false, 4, culledFar},
        {"the host steps the list", 45.0, eNext, false, false, 0, fullFar},
        {"and again", 46.5, eNext, false, false, 2, fullFar},
        {"back to portrait", 48.0, eNext, false, false, 0, fullFar},
        {"the device in portrait", 50.0, eDevice, false, false, 0, fullFar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeClock::set(c.time);
        context.update();
        if (c.action == eDevice)
            handle.setOrientation(c.landscape, c.side);
        else if (c.action == eNext)
            handle.nextOrientation();
        EXPECT_EQ(context.getViewTransforms().mOrientation, c.mode);
        marker.mScreens.clear();
        // As a view drawing continuously asks at every tick.
        viewer.requestRedraw(false);
        context.render();
        EXPECT_EQ(marker.mScreens, std::vector<unsigned>{c.mode});
        EXPECT_FLOAT_EQ(viewer.getCamera()->getFrustum()[QxCamera2::eFar], c.far);
    }
    context.getHandlerList().remove(&marker);
}

TEST(InputEvent, TypesHaveTheirEnumeratorNames)
{
    struct Case
    {
        int type;
        const char* name;
    };
    const Case cases[] = {{QxInputEvent::eNone, "eNone"},
                          {QxInputEvent::eTouchPointPress, "eTouchPointPress"},
                          {QxInputEvent::eUpdate, "eUpdate"},
                          {QxInputEvent::eSynthDoubleClick, "eSynthDoubleClick"},
                          {QxInputEvent::eTouchCancel, "eTouchCancel"},
                          {15, ""},
                          {-1, ""}};
    for (const Case& c : cases)
        EXPECT_STREQ(QxInputEvent::getTypeName(c.type), c.name) << c.type;
}
