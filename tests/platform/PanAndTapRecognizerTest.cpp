// The pan recogniser's states, translation and velocity on the run loop's virtual clock; the tap
// recogniser; recognisers switched off, and added or removed while the program runs.
#include "platform/gestures/PanGestureRecognizer.h"
#include "platform/gestures/TapGestureRecognizer.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace platform;
using Phase = Window::TouchPhase;
using State = GestureRecognizer::State;
using Strings = std::vector<std::string>;

namespace {

std::string decimalText(double value)
{
    const long rounded = std::lround(value * 100.0);
    std::string text = std::to_string(rounded / 100);
    if (rounded % 100 != 0)
        text += "." + std::to_string(std::labs(rounded % 100) / 10) + std::to_string(std::labs(rounded % 10));
    return (value < 0 && rounded / 100 == 0 && rounded != 0 ? "-" : "") + text;
}

std::string pointText(const Point& p)
{
    return decimalText(p.x) + "," + decimalText(p.y);
}

const char* recognizerStateName(State state)
{
    switch (state) {
    case State::ePossible:
        return "possible";
    case State::eBegan:
        return "began";
    case State::eChanged:
        return "changed";
    case State::eEnded:
        return "ended";
    case State::eCancelled:
        return "cancelled";
    case State::eFailed:
        return "failed";
    }
    return "?";
}

// Counts the touches that reach it, and how they ended.
class TouchEndingView : public View
{
public:
    using View::View;
    void touchesEnded(const TouchList&) override { ++mEnded; }
    void touchesCancelled(const TouchList&) override { ++mCancelled; }
    int mEnded = 0;
    int mCancelled = 0;
};

// A window with a view (at 20,40, scaled by 2 about its centre) under virtual time; the finger moves in
// steps of 16 ms.
struct GestureScene
{
    VirtualClock mClock;
    Window mWindow{Rect{{0, 0}, {320, 480}}};
    std::shared_ptr<TouchEndingView> mView = std::make_shared<TouchEndingView>(Rect{{20, 40}, {200, 200}});
    Strings mLog;

    GestureScene() { mWindow.addSubview(mView); }
    void touch(Phase phase, double x, double y, int afterMs = 16)
    {
        if (phase != Phase::eBegan)
            RunLoop::main().advance(std::chrono::milliseconds(afterMs));
        mWindow.sendTouch(phase, {x, y});
    }
    std::shared_ptr<PanGestureRecognizer> addPan()
    {
        auto pan = std::make_shared<PanGestureRecognizer>();
        pan->addTarget(this, [this](GestureRecognizer& r) {
            auto& p = static_cast<PanGestureRecognizer&>(r);
            mLog.push_back(std::string(recognizerStateName(r.getState())) + " t=" +
                           pointText(p.translationInView(nullptr)) + " v=" + pointText(p.velocityInView(nullptr)));
        });
        mView->addGestureRecognizer(pan);
        return pan;
    }
    std::shared_ptr<TapGestureRecognizer> addTap()
    {
        auto tap = std::make_shared<TapGestureRecognizer>();
        tap->addTarget(this, [this](GestureRecognizer& r) {
            mLog.push_back(std::string("tap ") + recognizerStateName(r.getState()) + " at " +
                           pointText(static_cast<TapGestureRecognizer&>(r).locationInView(mView.get())));
        });
        mView->addGestureRecognizer(tap);
        return tap;
    }
};

} // namespace

// The pan begins only past its minimum distance, measures the travel from where the finger went down, and
// its speed over the last 100 ms of virtual time; once begun it takes the touch from the view.
TEST(PanGestureRecognizer, ReportsTranslationAndVelocityOverTheVirtualClock)
{
    GestureScene scene;
    scene.addPan();
    scene.touch(Phase::eBegan, 100, 100);
    scene.touch(Phase::eMoved, 105, 100);
    EXPECT_TRUE(scene.mLog.empty()) << "5 points is below the minimum distance";
    scene.touch(Phase::eMoved, 120, 100);
    scene.touch(Phase::eMoved, 140, 110);
    scene.touch(Phase::eEnded, 140, 110);
    EXPECT_EQ(scene.mLog,
              (Strings{"began t=20,0 v=625,0", "changed t=40,10 v=833.33,208.33", "ended t=40,10 v=625,156.25"}));
    EXPECT_EQ(scene.mView->mCancelled, 1);
    EXPECT_EQ(scene.mView->mEnded, 0);
}

// A finger that rests before lifting has no speed left; translation and velocity in a scaled view are in
// that view's points; setTranslation restarts the measure from the finger's present place.
TEST(PanGestureRecognizer, RestingFingerScaledViewAndSetTranslation)
{
    GestureScene scene;
    scene.mView->setTransform(AffineTransform::scale(2, 2));
    auto pan = scene.addPan();
    Strings inView;
    pan->addTarget(&inView, [&](GestureRecognizer&) {
        inView.push_back(pointText(pan->translationInView(scene.mView.get())) + " " +
                         pointText(pan->velocityInView(scene.mView.get())));
        if (pan->getState() == State::eBegan)
            pan->setTranslation({0, 0}, scene.mView.get());
    });
    scene.touch(Phase::eBegan, 100, 100);
    scene.touch(Phase::eMoved, 100, 132, 100);
    scene.touch(Phase::eMoved, 100, 164, 100);
    scene.touch(Phase::eEnded, 100, 164, 200);
    EXPECT_EQ(scene.mLog, (Strings{"began t=0,32 v=0,320", "changed t=0,32 v=0,320", "ended t=0,32 v=0,0"}));
    EXPECT_EQ(inView, (Strings{"0,16 0,160", "0,16 0,160", "0,16 0,0"}));
}

// A touch that never travels the minimum distance fails silently and reaches the view whole; so does a
// touch seen by a disabled pan. Disabling a pan under way cancels it and it hears no more of the touch.
TEST(PanGestureRecognizer, ShortTouchesAndDisabledRecognizers)
{
    GestureScene scene;
    auto pan = scene.addPan();
    scene.touch(Phase::eBegan, 100, 100);
    scene.touch(Phase::eMoved, 106, 104);
    scene.touch(Phase::eEnded, 106, 104);
    EXPECT_TRUE(scene.mLog.empty());
    EXPECT_EQ(scene.mView->mEnded, 1);

    pan->setEnabled(false);
    scene.touch(Phase::eBegan, 100, 100);
    scene.touch(Phase::eMoved, 150, 100);
    scene.touch(Phase::eEnded, 150, 100);
    EXPECT_TRUE(scene.mLog.empty());
    EXPECT_EQ(scene.mView->mEnded, 2);

    pan->setEnabled(true);
    scene.touch(Phase::eBegan, 100, 100);
    scene.touch(Phase::eMoved, 120, 100);
    pan->setEnabled(false);
    scene.touch(Phase::eMoved, 140, 100);
    scene.touch(Phase::eEnded, 140, 100);
    ASSERT_EQ(scene.mLog.size(), 2u);
    EXPECT_EQ(scene.mLog[0].substr(0, 5), "began");
    EXPECT_EQ(scene.mLog[1].substr(0, 9), "cancelled");
    EXPECT_EQ(pan->getState(), State::ePossible);
}

// A tap is a touch that lifts within 10 points of where it went down; it reports eEnded once, with where
// it happened in its view.
TEST(TapGestureRecognizer, RecognisesOnlyTouchesThatStayPut)
{
    struct Case
    {
        double moveX;
        double endX;
        bool tapped;
    };
    const Case cases[] = {{0, 0, true}, {6, 3, true}, {15, 0, false}, {0, 12, false}};
    for (const Case& c : cases) {
        GestureScene scene;
        scene.addTap();
        scene.touch(Phase::eBegan, 120, 140);
        scene.touch(Phase::eMoved, 120 + c.moveX, 140);
        scene.touch(Phase::eEnded, 120 + c.endX, 140);
        EXPECT_EQ(scene.mLog, c.tapped ? Strings{"tap ended at 100,100"} : Strings{})
            << "move " << c.moveX << " end " << c.endX;
    }
}

// Recognisers added, switched off and removed while the program runs take effect from the next touch.
TEST(TapGestureRecognizer, EnabledAddedAndRemovedAtRunTime)
{
    GestureScene scene;
    auto tap = scene.addTap();
    auto tapOnce = [&] {
        scene.touch(Phase::eBegan, 120, 140);
        scene.touch(Phase::eEnded, 120, 140);
    };
    tap->setEnabled(false);
    tapOnce();
    EXPECT_TRUE(scene.mLog.empty());
    tap->setEnabled(true);
    tapOnce();
    EXPECT_EQ(scene.mLog.size(), 1u);
    scene.mView->removeGestureRecognizer(tap.get());
    EXPECT_EQ(tap->getView(), nullptr);
    tapOnce();
    EXPECT_EQ(scene.mLog.size(), 1u);
    scene.mView->addGestureRecognizer(tap);
    tapOnce();
    EXPECT_EQ(scene.mLog.size(), 2u);
}
