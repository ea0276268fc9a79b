#include "platform/animation/ViewAnimation.h"
#include "platform/layout/LayoutConstraint.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

using namespace platform;
using std::chrono::milliseconds;

namespace {

// A window with one view in it, under virtual time, and the completions heard (by block number). Whatever
// still animates at the end is removed, so that no completion outlives the test.
struct Scene
{
    std::vector<std::pair<int, bool>> mCompletions;
    VirtualClock mClock;
    Window mWindow{Rect{{0, 0}, {320, 480}}};
    std::shared_ptr<View> mView = std::make_shared<View>(Rect{{0, 0}, {100, 50}});

    Scene() { mWindow.addSubview(mView); }
    ~Scene() { ViewAnimation::removeAllAnimations(*mView); }

    static void advance(int ms) { RunLoop::main().advance(milliseconds(ms)); }
    ViewAnimation::Completion record(int block)
    {
        return [this, block](bool finished) { mCompletions.emplace_back(block, finished); };
    }
    using Log = std::vector<std::pair<int, bool>>;
};

} // namespace

// Every kind of value is at its start when the block returns, halfway at half the duration (the curve is
// symmetric), at its target at the end, and the completion hears true once.
TEST(ViewAnimation, ValuesMoveFromTheirStartToTheBlocksTargets)
{
    Scene scene;
    View& view = *scene.mView;
    view.setBackgroundColor(Color{1, 0, 0, 1});
    ViewAnimation::animate(
        0.5,
        [&] {
            view.setFrame(Rect{{100, 200}, {200, 150}});
            view.setAlpha(0.0);
            view.setTransform(AffineTransform::rotation(M_PI / 2));
            view.setBackgroundColor(Color{0, 0, 1, 1});
        },
        scene.record(1));

    EXPECT_EQ(view.getFrame(), (Rect{{0, 0}, {100, 50}}));
    EXPECT_EQ(view.getAlpha(), 1.0);
    EXPECT_TRUE(view.getTransform().isIdentity());
    EXPECT_TRUE(ViewAnimation::isAnimating(view));

    scene.advance(250);
    EXPECT_NEAR(view.getFrame().origin.x, 50, 0.1);
    EXPECT_NEAR(view.getFrame().size.height, 100, 0.1);
    EXPECT_NEAR(view.getAlpha(), 0.5, 0.001);
    // A quarter turn halfway is an eighth of a turn, not a shrunk matrix.
    EXPECT_NEAR(view.getTransform().a, std::cos(M_PI / 4), 0.001);
    EXPECT_NEAR(view.getTransform().b, std::sin(M_PI / 4), 0.001);
    EXPECT_NEAR(view.getBackgroundColor().red, 0.5, 0.001);
    EXPECT_NEAR(view.getBackgroundColor().blue, 0.5, 0.001);
    EXPECT_TRUE(scene.mCompletions.empty());

    scene.advance(270);
    EXPECT_EQ(view.getFrame(), (Rect{{100, 200}, {200, 150}}));
    EXPECT_EQ(view.getAlpha(), 0.0);
    EXPECT_NEAR(view.getTransform().b, 1.0, 1e-12);
    EXPECT_EQ(view.getBackgroundColor(), (Color{0, 0, 1, 1}));
    EXPECT_EQ(scene.mCompletions, (Scene::Log{{1, true}}));
    EXPECT_FALSE(ViewAnimation::isAnimating(view));
    scene.advance(500);
    EXPECT_EQ(scene.mCompletions, (Scene::Log{{1, true}}));
}

// The ease-in-out curve: slow at the start and the end.
TEST(ViewAnimation, TheCurveEasesInAndOut)
{
    Scene scene;
    ViewAnimation::animate(1.0, [&] { scene.mView->setAlpha(0.0); });
    scene.advance(100);
    const double early = 1.0 - scene.mView->getAlpha();
    EXPECT_GT(early, 0.0);
    EXPECT_LT(early, 0.05);
    scene.advance(800);
    EXPECT_GT(1.0 - scene.mView->getAlpha(), 0.95);
}

// The linear curve: equal steps in equal times (within the frame the display link last ticked).
TEST(ViewAnimation, TheLinearCurveMovesEvenly)
{
    Scene scene;
    ViewAnimation::animate(1.0, 0.0, ViewAnimation::Curve::eLinear, [&] { scene.mView->setAlpha(0.0); });
    for (const double part : {0.25, 0.5, 0.75}) {
        scene.advance(250);
        EXPECT_NEAR(1.0 - scene.mView->getAlpha(), part, 0.02) << part;
    }
    scene.advance(300);
    EXPECT_EQ(scene.mView->getAlpha(), 0.0);
}

// A delay holds the start value; nothing of the view moves that the block did not set.
TEST(ViewAnimation, ADelayHoldsTheStartValue)
{
    Scene scene;
    ViewAnimation::animate(
        0.2, 0.3, [&] { scene.mView->setAlpha(0.0); }, scene.record(1));
    scene.advance(290);
    EXPECT_EQ(scene.mView->getAlpha(), 1.0);
    scene.advance(110); // 100 ms into the animation
    EXPECT_NEAR(scene.mView->getAlpha(), 0.5, 0.01);
    EXPECT_EQ(scene.mView->getFrame(), (Rect{{0, 0}, {100, 50}}));
    scene.advance(120);
    EXPECT_EQ(scene.mCompletions, (Scene::Log{{1, true}}));
}

// A later block's animation of the same property takes over from the in-flight value, and the first block
// hears false; a block changing another property leaves the first one running.
TEST(ViewAnimation, AReplacedAnimationCompletesWithFalse)
{
    Scene scene;
    View& view = *scene.mView;
    ViewAnimation::animate(
        0.4, [&] { view.setAlpha(0.0); }, scene.record(1));
    ViewAnimation::animate(
        0.4,
        [&] {
            view.setFrame(Rect{{40, 0}, {100, 50}});
        },
        scene.record(2));
    scene.advance(200);
    const double midway = view.getAlpha();
    EXPECT_NEAR(midway, 0.5, 0.01);

    ViewAnimation::animate(
        0.4, [&] { view.setAlpha(1.0); }, scene.record(3));
    EXPECT_EQ(scene.mCompletions, (Scene::Log{{1, false}}));
    EXPECT_EQ(view.getAlpha(), midway);
    scene.advance(220);
    EXPECT_EQ(view.getFrame().origin.x, 40);
    scene.advance(200);
    EXPECT_EQ(view.getAlpha(), 1.0);
    EXPECT_EQ(scene.mCompletions, (Scene::Log{{1, false}, {2, true}, {3, true}}));
}

// Removing a view's animations puts its values at their targets and completes with false; a block that
// changes nothing, or a zero duration, completes with true in a later turn, the values set at once.
TEST(ViewAnimation, RemovedAndEmptyAnimationsComplete)
{
    Scene scene;
    View& view = *scene.mView;
    ViewAnimation::animate(
        1.0, [&] { view.setAlpha(0.2); }, scene.record(1));
    scene.advance(100);
    ViewAnimation::removeAllAnimations(view);
    EXPECT_EQ(view.getAlpha(), 0.2);
    EXPECT_EQ(scene.mCompletions, (Scene::Log{{1, false}}));
    scene.advance(1000);
    EXPECT_EQ(view.getAlpha(), 0.2);

    ViewAnimation::animate(
        1.0, [] {}, scene.record(2));
    ViewAnimation::animate(
        0.0, [&] { view.setAlpha(0.7); }, scene.record(3));
    EXPECT_EQ(view.getAlpha(), 0.7);
    EXPECT_EQ(scene.mCompletions.size(), 1u);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(scene.mCompletions, (Scene::Log{{1, false}, {2, true}, {3, true}}));
}

// A view that goes away while it animates ends its animation with false, without being touched.
TEST(ViewAnimation, AViewThatGoesAwayEndsItsAnimation)
{
    Scene scene;
    ViewAnimation::animate(
        0.5, [&] { scene.mView->setAlpha(0.0); }, scene.record(1));
    scene.mView->removeFromSuperview();
    scene.mView = std::make_shared<View>(Rect{});
    scene.advance(100);
    EXPECT_EQ(scene.mCompletions, (Scene::Log{{1, false}}));
}

// A constraint's constant moves as the other values do.
TEST(ViewAnimation, ConstraintConstantsMove)
{
    Scene scene;
    auto child = std::make_shared<View>(Rect{});
    child->setTranslatesAutoresizingMaskIntoConstraints(false);
    scene.mView->addSubview(child);
    std::shared_ptr<LayoutConstraint> top = child->topAnchor().constraintEqualTo(scene.mView->topAnchor(), 10);
    top->setActive(true);
    ASSERT_TRUE(top->isActive());
    ViewAnimation::animate(
        0.5, [&] { top->setConstant(110); }, scene.record(1));
    EXPECT_EQ(top->getConstant(), 10);
    scene.advance(250);
    EXPECT_NEAR(top->getConstant(), 60, 0.1);
    scene.advance(270);
    EXPECT_EQ(top->getConstant(), 110);
    EXPECT_EQ(scene.mCompletions, (Scene::Log{{1, true}}));
}

// A constant animated inside a laid-out tree moves the view it places: after a layout, frames and hit tests
// see the in-flight position.
TEST(ViewAnimation, AnAnimatedConstantMovesTheViewItPlaces)
{
    Scene scene;
    auto child = std::make_shared<View>(Rect{});
    child->setTranslatesAutoresizingMaskIntoConstraints(false);
    child->setTag(7);
    scene.mView->addSubview(child);
    std::shared_ptr<LayoutConstraint> left =
        child->leadingAnchor().constraintEqualTo(scene.mWindow.leadingAnchor(), 0);
    LayoutConstraint::activate({left, child->topAnchor().constraintEqualTo(scene.mWindow.topAnchor(), 100),
                                child->widthAnchor().constraintEqualToConstant(40),
                                child->heightAnchor().constraintEqualToConstant(40)});
    scene.mWindow.layoutIfNeeded();
    ASSERT_EQ(child->getFrame(), (Rect{{0, 100}, {40, 40}}));

    ViewAnimation::animate(
        1.0,
        [&] {
            left->setConstant(200);
            scene.mWindow.layoutIfNeeded();
        },
        scene.record(1));
    // Put back at once, the layout included.
    EXPECT_EQ(child->getFrame().origin.x, 0);
    scene.advance(500);
    scene.mWindow.layoutIfNeeded();
    EXPECT_NEAR(child->getFrame().origin.x, 100, 0.1);
    View* hit = scene.mWindow.hitTest({110, 120});
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->getTag(), 7);
    EXPECT_NE(scene.mWindow.hitTest({10, 120}), child.get());
    scene.advance(520);
    scene.mWindow.layoutIfNeeded();
    EXPECT_EQ(child->getFrame().origin.x, 200);
    EXPECT_EQ(scene.mCompletions, (Scene::Log{{1, true}}));
}

// A timing curve of one's own: with control points (0, 0.97) and (1, 0.03) the value leaps to near the
// middle, lingers there and leaves fast. Control x values outside 0..1 are kept inside, so time never runs
// backwards.
TEST(ViewAnimation, ACustomCurveShapesTheMove)
{
    struct Case
    {
        ViewAnimation::TimingCurve curve;
        int ms;
        double moved;
    };
    const Case cases[] = {
        {{0.0, 0.97, 1.0, 0.03}, 100, 0.379}, {{0.0, 0.97, 1.0, 0.03}, 250, 0.472},
        {{0.0, 0.97, 1.0, 0.03}, 500, 0.5},   {{0.0, 0.97, 1.0, 0.03}, 900, 0.621},
        {{0.0, 0.0, 1.0, 1.0}, 250, 0.25},    {{-3.0, 0.0, 7.0, 1.0}, 250, 0.25},
    };
    for (const Case& c : cases) {
        Scene scene;
        ViewAnimation::Options options;
        options.mCurve = c.curve;
        ViewAnimation::animate(1.0, options, [&] { scene.mView->setAlpha(0.0); });
        scene.advance(c.ms);
        EXPECT_NEAR(1.0 - scene.mView->getAlpha(), c.moved, 0.02) << c.curve.y1 << " at " << c.ms;
    }
}

// A repeating block starts over from its start values at every period and never completes by itself;
// removed, it jumps to its targets and its completion hears false, once.
TEST(ViewAnimation, ARepeatingAnimationRunsUntilRemoved)
{
    Scene scene;
    ViewAnimation::Options options;
    options.mRepeat = true;
    options.mCurve = {0.0, 0.0, 1.0, 1.0};
    ViewAnimation::animate(
        1.0, options, [&] { scene.mView->setAlpha(0.0); }, scene.record(1));
    for (const int period : {0, 1, 2, 7}) {
        scene.advance(period == 7 ? 5000 : (period == 0 ? 250 : 1000));
        EXPECT_NEAR(1.0 - scene.mView->getAlpha(), 0.25, 0.02) << "period " << period;
    }
    scene.advance(500);
    EXPECT_NEAR(1.0 - scene.mView->getAlpha(), 0.75, 0.02);
    EXPECT_TRUE(scene.mCompletions.empty());
    EXPECT_TRUE(ViewAnimation::isAnimating(*scene.mView));

    ViewAnimation::removeAllAnimations(*scene.mView);
    EXPECT_EQ(scene.mView->getAlpha(), 0.0);
    EXPECT_EQ(scene.mCompletions, (Scene::Log{{1, false}}));
    scene.advance(3000);
    EXPECT_EQ(scene.mCompletions, (Scene::Log{{1, false}}));

    // Replaced by a later block, it completes with false too.
    ViewAnimation::animate(
        1.0, options, [&] { scene.mView->setAlpha(1.0); }, scene.record(2));
    scene.advance(300);
    ViewAnimation::animate(
        0.1, [&] { scene.mView->setAlpha(0.5); }, scene.record(3));
    scene.advance(200);
    EXPECT_EQ(scene.mCompletions, (Scene::Log{{1, false}, {2, false}, {3, true}}));
}

// A block that swaps which constraints are active and lays out moves the views it places from their old
// frames to their new ones, repeating when asked; layouts meanwhile (the parent moving) leave the in-flight
// frame alone, and once removed the frame is the layout's again.
TEST(ViewAnimation, SwappedConstraintsSlideTheViewTheyPlace)
{
    Scene scene;
    View& box = *scene.mView;
    auto icon = std::make_shared<View>(Rect{});
    icon->setTranslatesAutoresizingMaskIntoConstraints(false);
    box.addSubview(icon);
    // Starts below the box and ends above it.
    std::shared_ptr<LayoutConstraint> start = icon->topAnchor().constraintEqualTo(box.bottomAnchor(), 0);
    std::shared_ptr<LayoutConstraint> end = icon->bottomAnchor().constraintEqualTo(box.topAnchor(), 0);
    LayoutConstraint::activate({start, icon->leadingAnchor().constraintEqualTo(box.leadingAnchor(), 0),
                                icon->widthAnchor().constraintEqualToConstant(20),
                                icon->heightAnchor().constraintEqualToConstant(20)});
    scene.mWindow.layoutIfNeeded();
    ASSERT_EQ(icon->getFrame().origin.y, 50);

    ViewAnimation::Options options;
    options.mRepeat = true;
    options.mCurve = {0.0, 0.0, 1.0, 1.0};
    ViewAnimation::animate(
        2.0, options,
        [&] {
            start->setActive(false);
            end->setActive(true);
            scene.mWindow.layoutIfNeeded();
        },
        scene.record(1));
    EXPECT_EQ(icon->getFrame().origin.y, 50);
    EXPECT_TRUE(ViewAnimation::isAnimating(*icon));
    scene.advance(1000);
    EXPECT_NEAR(icon->getFrame().origin.y, 15, 0.5);
    // The box moves: the solve runs again, and the icon stays where the animation has it.
    box.setFrame(Rect{{5, 0}, {100, 50}});
    scene.mWindow.layoutIfNeeded();
    EXPECT_NEAR(icon->getFrame().origin.y, 15, 0.5);
    scene.advance(1500); // half a second into the second run
    EXPECT_NEAR(icon->getFrame().origin.y, 32.5, 0.5);
    EXPECT_TRUE(scene.mCompletions.empty());

    ViewAnimation::removeAllAnimations(*icon);
    EXPECT_EQ(icon->getFrame().origin.y, -20);
    EXPECT_EQ(scene.mCompletions, (Scene::Log{{1, false}}));
    EXPECT_FALSE(icon->isFrameHeldByAnimation());
    end->setConstant(-5);
    scene.mWindow.layoutIfNeeded();
    EXPECT_EQ(icon->getFrame().origin.y, -25);
}
