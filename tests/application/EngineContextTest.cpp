#include "support/TestEngine.h"

#include "application/QxEventHandlerList.h"
#include "application/QxModeHandler.h"
#include "application/QxModeManager.h"
#include "application/loading/QxPendingTask.h"
#include "camera/QxInputEvent.h"
#include "foundation/QxClock.h"
#include "foundation/QxTimeHelpers.h"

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
