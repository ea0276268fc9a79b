#include "platform/animation/ComposedAnimation.h"
#include "platform/animation/ViewAnimation.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace platform;
using std::chrono::milliseconds;

namespace {

// Two views in a window under virtual time, and a log of what ran (step changes and completions).
struct ComposedScene
{
    VirtualClock mClock;
    Window mWindow{Rect{{0, 0}, {320, 480}}};
    std::shared_ptr<View> mA = std::make_shared<View>(Rect{{0, 0}, {100, 50}});
    std::shared_ptr<View> mB = std::make_shared<View>(Rect{{0, 100}, {100, 50}});
    std::vector<std::string> mLog;

    ComposedScene()
    {
        mWindow.addSubview(mA);
        mWindow.addSubview(mB);
    }
    ~ComposedScene()
    {
        ViewAnimation::removeAllAnimations(*mA);
        ViewAnimation::removeAllAnimations(*mB);
        RunLoop::main().advance(milliseconds(10));
    }

    static void advance(int ms) { RunLoop::main().advance(milliseconds(ms)); }
    // A step that logs its name and moves the view to x.
    std::shared_ptr<AnimationStep> move(const std::string& name, double seconds, View& view, double x)
    {
        return AnimationStep::make(seconds, [this, name, &view, x] {
            mLog.push_back(name);
            Rect frame = view.getFrame();
            frame.origin.x = x;
            view.setFrame(frame);
        });
    }
    ComposedAnimation::Completion record(const std::string& name)
    {
        return [this, name] { mLog.push_back(name); };
    }
    using Log = std::vector<std::string>;
};

} // namespace

// Members start together, each moving over its own duration; the group ends with its longest member.
TEST(ComposedAnimation, AGroupEndsWhenItsLongestMemberEnds)
{
    ComposedScene scene;
    auto group =
        AnimationGroup::make({scene.move("a", 0.1, *scene.mA, 100), scene.move("b", 0.3, *scene.mB, 300)});
    group->run(true, scene.record("done"));
    EXPECT_EQ(scene.mLog, (ComposedScene::Log{"a", "b"}));
    EXPECT_TRUE(group->isRunning());

    scene.advance(50);
    EXPECT_GT(scene.mA->getFrame().origin.x, 0.0);
    EXPECT_GT(scene.mB->getFrame().origin.x, 0.0);
    scene.advance(70);
    EXPECT_EQ(scene.mA->getFrame().origin.x, 100.0);
    EXPECT_LT(scene.mB->getFrame().origin.x, 300.0);
    EXPECT_TRUE(group->isRunning());
    EXPECT_EQ(scene.mLog.size(), 2u);

    scene.advance(200);
    EXPECT_EQ(scene.mB->getFrame().origin.x, 300.0);
    EXPECT_EQ(scene.mLog, (ComposedScene::Log{"a", "b", "done"}));
    EXPECT_FALSE(group->isRunning());
}

// Each member starts when the one before has ended, nested groups included, and the run can be repeated.
TEST(ComposedAnimation, ASequenceRunsItsMembersInOrderOnTheClock)
{
    ComposedScene scene;
    auto sequence = AnimationSequence::make(
        {scene.move("a", 0.2, *scene.mA, 100),
         AnimationGroup::make({scene.move("b", 0.1, *scene.mB, 100), scene.move("c", 0, *scene.mA, 150)}),
         scene.move("d", 0.2, *scene.mB, 200)});
    for (int round = 0; round < 2; ++round) {
        scene.mLog.clear();
        scene.mA->setFrame(Rect{{0, 0}, {100, 50}});
        scene.mB->setFrame(Rect{{0, 100}, {100, 50}});
        sequence->run(true, scene.record("done"));
        EXPECT_EQ(scene.mLog, (ComposedScene::Log{"a"}));
        scene.advance(100);
        EXPECT_EQ(scene.mLog, (ComposedScene::Log{"a"}));
        EXPECT_EQ(scene.mB->getFrame().origin.x, 0.0);
        scene.advance(120);
        EXPECT_EQ(scene.mLog, (ComposedScene::Log{"a", "b", "c"}));
        EXPECT_EQ(scene.mA->getFrame().origin.x, 150.0);
        scene.advance(120);
        EXPECT_EQ(scene.mLog, (ComposedScene::Log{"a", "b", "c", "d"}));
        EXPECT_EQ(scene.mB->getFrame().origin.x, 100.0);
        scene.advance(250);
        EXPECT_EQ(scene.mLog, (ComposedScene::Log{"a", "b", "c", "d", "done"}));
        EXPECT_EQ(scene.mB->getFrame().origin.x, 200.0);
    }
}

// Without animation every step's changes land before run returns, in order, then the completion; nothing
// animates, and empty compositions complete too.
TEST(ComposedAnimation, RunningAtOnceAppliesEverythingBeforeReturning)
{
    ComposedScene scene;
    auto sequence = AnimationSequence::make(
        {AnimationGroup::make({scene.move("a", 0.5, *scene.mA, 100), scene.move("b", 0.5, *scene.mB, 200)}),
         scene.move("c", 1.0, *scene.mA, 300), AnimationGroup::make(), AnimationSequence::make()});
    sequence->run(false, scene.record("done"));
    EXPECT_EQ(scene.mLog, (ComposedScene::Log{"a", "b", "c", "done"}));
    EXPECT_EQ(scene.mA->getFrame().origin.x, 300.0);
    EXPECT_EQ(scene.mB->getFrame().origin.x, 200.0);
    EXPECT_FALSE(ViewAnimation::isAnimating(*scene.mA));
    EXPECT_FALSE(sequence->isRunning());

    scene.mLog.clear();
    AnimationGroup::make()->run(true, scene.record("empty"));
    EXPECT_EQ(scene.mLog, (ComposedScene::Log{"empty"}));
}

// Finishing (or running again) mid-way applies the steps not yet started at once, in order, and runs the
// completion once; the first step's late view-animation completion changes nothing.
TEST(ComposedAnimation, FinishingARunAppliesTheRestAtOnce)
{
    ComposedScene scene;
    auto sequence =
        AnimationSequence::make({scene.move("a", 0.2, *scene.mA, 100), scene.move("b", 0.2, *scene.mB, 200),
                                 scene.move("c", 0.2, *scene.mA, 50)});
    sequence->run(true, scene.record("first"));
    scene.advance(100);
    sequence->finish();
    EXPECT_EQ(scene.mLog, (ComposedScene::Log{"a", "b", "c", "first"}));
    EXPECT_EQ(scene.mB->getFrame().origin.x, 200.0);
    EXPECT_FALSE(sequence->isRunning());
    sequence->finish();

    scene.mLog.clear();
    sequence->run(true, scene.record("second"));
    scene.advance(100);
    sequence->run(false, scene.record("third"));
    EXPECT_EQ(scene.mLog, (ComposedScene::Log{"a", "b", "c", "second", "a", "b", "c", "third"}));
    scene.advance(500);
    EXPECT_EQ(scene.mLog.size(), 8u);
    EXPECT_EQ(scene.mA->getFrame().origin.x, 50.0);
}
