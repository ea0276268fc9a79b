/*
 * Builds small view trees, sets constraints between their anchors and compares the frames that
 * come out with frames worked out by hand. A constraint takes effect in two steps: it is made
 * active, then layoutIfNeeded solves for the frames, so frame checks come after that call. The
 * fixture shares a window, a map view with a fixed frame and two initially empty views, a and b,
 * that the solver may place. Other tests look at safe-area insets, at which view holds an active
 * constraint, at contradictions, and at the order and limit of layoutSubviews runs.
 */
#include "platform/layout/LayoutConstraint.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using platform::EdgeInsets;
using platform::LayoutAxis;
using platform::LayoutConstraint;
namespace LayoutPriority = platform::LayoutPriority;
using platform::Rect;
using platform::Size;
using platform::View;
using platform::Window;

namespace {

using Constraints = std::vector<std::shared_ptr<LayoutConstraint>>;

std::string text(const Rect& rect)
{
    return "(" + std::to_string(rect.origin.x) + ", " + std::to_string(rect.origin.y) + ", " +
           std::to_string(rect.size.width) + ", " + std::to_string(rect.size.height) + ")";
}

// Allows 1e-6 per component because a solved value such as 0.6 * 480 need not be exact. NaN fails
// as well, since it never compares less than anything. Failures are reported from inside this
// helper, so the text in what has to identify the case.
void expectFrame(const View& view, const Rect& expected, const std::string& what)
{
    const Rect& frame = view.getFrame();
    const bool near = std::abs(frame.origin.x - expected.origin.x) < 1e-6 &&
                      std::abs(frame.origin.y - expected.origin.y) < 1e-6 &&
                      std::abs(frame.size.width - expected.size.width) < 1e-6 &&
                      std::abs(frame.size.height - expected.size.height) < 1e-6;
    EXPECT_TRUE(near) << what << ": " << text(frame) << " instead of " << text(expected);
}

// With the flag off, the frame is a starting value the solver may change, not an input it must
// respect. Whatever no constraint decides stays as it was.
std::shared_ptr<View> placedView(const Rect& frame = {})
{
    auto view = std::make_shared<View>(frame);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

class SizedView : public View
{
public:
    explicit SizedView(Size size) : View(Rect{}), mSize(size)
    {
        setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    Size intrinsicContentSize() const override { return mSize; }
    // The override just returns mSize, so the layout has no other way to notice a new value.
    // Without the invalidation the next layoutIfNeeded could keep working with the old size.
    void setSize(Size size)
    {
        mSize = size;
        invalidateIntrinsicContentSize();
    }

private:
    Size mSize;
};

// Hands back the same object, so a priority can be given inside a list of constraints, before they
// are activated. Constraints that skip this helper count as required.
std::shared_ptr<LayoutConstraint> at(std::shared_ptr<LayoutConstraint> constraint, float priority)
{
    constraint->setPriority(priority);
    return constraint;
}

// A screen of 320 x 480 points with bars of 44 (top) and 34 (bottom), and a map view filling it that keeps
// its own frame, as the host's map view does.
class ConstraintLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mWindow.setWindowSafeAreaInsets({44, 0, 34, 0});
        mWindow.addSubview(mMap);
        mMap->addSubview(mA);
        mMap->addSubview(mB);
    }

    Window mWindow{Rect{{0, 0}, {320, 480}}};
    std::shared_ptr<View> mMap = std::make_shared<View>(Rect{{0, 0}, {320, 480}});
    std::shared_ptr<View> mA = placedView();
    std::shared_ptr<View> mB = placedView();
};

} // namespace

TEST_F(ConstraintLayout, ConstraintSetsResolveToFrames)
{
    View& map = *mMap;
    View& a = *mA;
    View& b = *mB;
    platform::LayoutGuide& safe = map.getSafeAreaLayoutGuide();
    // The constraints come from a function, called inside the loop, so that each row gets fresh
    // objects and can prepare the views first, as the last row does.
    struct Case
    {
        std::string what;
        std::function<Constraints()> constraints;
        Rect a;
        Rect b;
    };
    const Rect unchanged{};
    const Case cases[] = {
        {"edges equal to the map's",
         [&]() -> Constraints {
             return {a.topAnchor().constraintEqualTo(map.topAnchor()),
                     a.bottomAnchor().constraintEqualTo(map.bottomAnchor()),
                     a.leadingAnchor().constraintEqualTo(map.leadingAnchor()),
                     a.trailingAnchor().constraintEqualTo(map.trailingAnchor())};
         },
         {{0, 0}, {320, 480}},
         unchanged},
        {"centres with a size",
         [&]() -> Constraints {
             return {a.centerXAnchor().constraintEqualTo(map.centerXAnchor()),
                     a.centerYAnchor().constraintEqualTo(map.centerYAnchor(), 10),
                     a.widthAnchor().constraintEqualToConstant(100),
                     a.heightAnchor().constraintEqualToConstant(50)};
         },
         {{110, 225}, {100, 50}},
         unchanged},
        {"safe-area sides, 0.6 of the map's height, at its bottom",
         [&]() -> Constraints {
             // The top follows from the bottom and the height: 0.6 * 480 = 288, and 480 - 288 =
             // 192. The bottom bar plays no part, as the map's own edge is used.
             return {a.leadingAnchor().constraintEqualTo(safe.leadingAnchor()),
                     a.trailingAnchor().constraintEqualTo(safe.trailingAnchor()),
                     a.heightAnchor().constraintEqualTo(map.heightAnchor(), 0.6, 0),
                     a.bottomAnchor().constraintEqualTo(map.bottomAnchor())};
         },
         {{0, 192}, {320, 288}},
         unchanged},
        {"a band down to the safe area's top, and half the map's height hanging from it",
         [&]() -> Constraints {
             return {a.topAnchor().constraintEqualTo(map.topAnchor()),
                     a.leadingAnchor().constraintEqualTo(map.leadingAnchor()),
                     a.trailingAnchor().constraintEqualTo(map.trailingAnchor()),
                     a.bottomAnchor().constraintEqualTo(safe.topAnchor()),
                     b.topAnchor().constraintEqualTo(a.bottomAnchor()),
                     b.leadingAnchor().constraintEqualTo(map.leadingAnchor()),
                     b.trailingAnchor().constraintEqualTo(map.trailingAnchor()),
                     b.heightAnchor().constraintEqualTo(map.heightAnchor(), 0.5, 0)};
         },
         {{0, 0}, {320, 44}},
         {{0, 44}, {320, 240}}},
        {"a corner 10 points inside the safe area, and one 10 points above another view",
         [&]() -> Constraints {
             // Offsets follow growing coordinates, so moving in from a bottom or trailing edge
             // takes a negative one. a ends at 480 - 34 - 10 = 436 and starts at 396; b ends at
             // 396 - 10 = 386 and starts at 346, with its size taken from a.
             return {a.bottomAnchor().constraintEqualTo(safe.bottomAnchor(), -10),
                     a.trailingAnchor().constraintEqualTo(safe.trailingAnchor(), -10),
                     a.widthAnchor().constraintEqualToConstant(40),
                     a.heightAnchor().constraintEqualToConstant(40),
                     b.bottomAnchor().constraintEqualTo(a.topAnchor(), -10),
                     b.trailingAnchor().constraintEqualTo(a.trailingAnchor()),
                     b.widthAnchor().constraintEqualTo(a.widthAnchor()),
                     b.heightAnchor().constraintEqualTo(a.heightAnchor())};
         },
         {{270, 396}, {40, 40}},
         {{270, 346}, {40, 40}}},
        {"a required minimum beats a stronger wish, a required maximum a weaker one",
         [&]() -> Constraints {
             // A wish that cannot be met still pulls the result as near as the required limit
             // permits. A height of 0 would satisfy the maximum of 150, yet the wish for 300
             // brings it up to 150.
             return {a.widthAnchor().constraintGreaterThanOrEqualToConstant(200),
                     at(a.widthAnchor().constraintEqualToConstant(100), LayoutPriority::kDefaultHigh),
                     b.heightAnchor().constraintLessThanOrEqualToConstant(150),
                     at(b.heightAnchor().constraintEqualToConstant(300), LayoutPriority::kDefaultLow)};
         },
         {{0, 0}, {200, 0}},
         {{0, 0}, {0, 150}}},
        {"between optional inequalities the stronger holds",
         [&]() -> Constraints {
             // No width is both at most 120 and at least 180. The views get the same pair in the
             // same order with the priorities swapped, so the different results, 120 and 180, can
             // come from priority alone.
             return {
                 at(a.widthAnchor().constraintLessThanOrEqualToConstant(120), LayoutPriority::kDefaultHigh),
                 at(a.widthAnchor().constraintGreaterThanOrEqualToConstant(180), LayoutPriority::kDefaultLow),
                 at(b.widthAnchor().constraintLessThanOrEqualToConstant(120), LayoutPriority::kDefaultLow),
                 at(b.widthAnchor().constraintGreaterThanOrEqualToConstant(180), LayoutPriority::kDefaultHigh)};
         },
         {{0, 0}, {120, 0}},
         {{0, 0}, {180, 0}}},
        {"an optional width gives way to required edges",
         [&]() -> Constraints {
             return {a.leadingAnchor().constraintEqualTo(map.leadingAnchor(), 10),
                     a.trailingAnchor().constraintEqualTo(map.trailingAnchor(), -10),
                     at(a.widthAnchor().constraintEqualToConstant(100), LayoutPriority::kDefaultHigh)};
         },
         {{10, 0}, {300, 0}},
         unchanged},
        {"no number of weaker wishes outweighs a stronger one",
         [&]() -> Constraints {
             // If priorities were summed as weights, four wishes at 250 would outvote one at 251.
             // Getting 100 shows that a stronger level is settled before a weaker one has a say.
             return {at(a.widthAnchor().constraintEqualToConstant(100), 251),
                     at(a.widthAnchor().constraintEqualToConstant(300), 250),
                     at(a.widthAnchor().constraintEqualToConstant(300), 250),
                     at(a.widthAnchor().constraintEqualToConstant(300), 250),
                     at(a.widthAnchor().constraintEqualToConstant(300), 250)};
         },
         {{0, 0}, {100, 0}},
         unchanged},
        {"a view with only a trailing edge keeps its size and moves",
         [&]() -> Constraints {
             // Set here because the loop clears the frame just before this call. The right edge
             // goes to 320 and the width stays 50, so x becomes 270; y and height are untouched.
             a.setFrame({{5, 6}, {50, 20}});
             return {a.trailingAnchor().constraintEqualTo(map.trailingAnchor())};
         },
         {{270, 6}, {50, 20}},
         unchanged},
    };
    for (const Case& c : cases) {
        a.setFrame({});
        b.setFrame({});
        // Kept until the end of the turn so that the same objects can be deactivated; left active,
        // they would take part in the next row's solve.
        const Constraints constraints = c.constraints();
        LayoutConstraint::activate(constraints);
        mWindow.layoutIfNeeded();
        expectFrame(a, c.a, c.what + " (a)");
        expectFrame(b, c.b, c.what + " (b)");
        LayoutConstraint::deactivate(constraints);
    }
}

TEST_F(ConstraintLayout, IntrinsicSizesHugAndResistAtTheirPriorities)
{
    auto label = std::make_shared<SizedView>(Size{80, 30});
    mMap->addSubview(label);
    auto leading = label->leadingAnchor().constraintEqualTo(mMap->leadingAnchor(), 10);
    auto top = label->topAnchor().constraintEqualTo(mMap->topAnchor(), 10);
    LayoutConstraint::activate({leading, top});
    mWindow.layoutIfNeeded();
    expectFrame(*label, {{10, 10}, {80, 30}}, "alone: its intrinsic size");

    // Wider by a required edge: hugging (250) gives way.
    auto trailing = label->trailingAnchor().constraintEqualTo(mMap->trailingAnchor(), -10);
    trailing->setActive(true);
    mWindow.layoutIfNeeded();
    expectFrame(*label, {{10, 10}, {300, 30}}, "stretched");
    trailing->setActive(false);

    // Narrower by a wish of 500: compression resistance (750) holds, until it is lowered below the wish.
    auto narrow = at(label->widthAnchor().constraintEqualToConstant(50), 500);
    narrow->setActive(true);
    mWindow.layoutIfNeeded();
    expectFrame(*label, {{10, 10}, {80, 30}}, "resisting");
    // At 400 the resistance ranks below the wish of 500, so the width falls to 50. The height
    // keeps its 30, as just one axis is named.
    label->setContentCompressionResistancePriority(400, LayoutAxis::eHorizontal);
    mWindow.layoutIfNeeded();
    expectFrame(*label, {{10, 10}, {50, 30}}, "compressed");
    narrow->setActive(false);

    label->setSize({120, 20});
    mWindow.layoutIfNeeded();
    expectFrame(*label, {{10, 10}, {120, 20}}, "after its content changed");
}

TEST_F(ConstraintLayout, NestedViewsAndFixedFramesMeetInOneCoordinateSpace)
{
    // a is placed inside the map, c inside a; b keeps its own frame and is read as fixed.
    auto c = placedView();
    mA->addSubview(c);
    // Turning the flag back on makes b's frame an input of the solve, and its bottom, 100 + 50 =
    // 150, decides where a starts.
    mB->setTranslatesAutoresizingMaskIntoConstraints(true);
    mB->setFrame({{0, 100}, {320, 50}});
    LayoutConstraint::activate({
        mA->topAnchor().constraintEqualTo(mB->bottomAnchor()),
        mA->leadingAnchor().constraintEqualTo(mMap->leadingAnchor(), 10),
        mA->widthAnchor().constraintEqualToConstant(300),
        mA->heightAnchor().constraintEqualToConstant(200),
        c->leadingAnchor().constraintEqualTo(mA->leadingAnchor(), 5),
        c->trailingAnchor().constraintEqualTo(mA->trailingAnchor(), -5),
        // The map's safe area (top at 44) seen from inside a, which starts at 150.
        c->topAnchor().constraintEqualTo(mMap->getSafeAreaLayoutGuide().topAnchor()),
        c->bottomAnchor().constraintEqualTo(mA->bottomAnchor(), -5),
    });
    mWindow.layoutIfNeeded();
    expectFrame(*mA, {{10, 150}, {300, 200}}, "a");
    // c's frame is relative to a. Its top is 44 - 150 = -106 and its bottom 200 - 5 = 195, which
    // makes the height 301; the width is 300 - 5 - 5 = 290.
    expectFrame(*c, {{5, -106}, {290, 301}}, "c");

    // The fixed view moves: the solve runs again, though no size changed.
    mB->setFrame({{0, 120}, {320, 50}});
    mWindow.layoutIfNeeded();
    expectFrame(*mA, {{10, 170}, {300, 200}}, "a after b moved");
    expectFrame(*c, {{5, -126}, {290, 321}}, "c after b moved");
}

TEST_F(ConstraintLayout, ChangesAskForAnotherLayout)
{
    platform::LayoutGuide& safe = mMap->getSafeAreaLayoutGuide();
    auto bottom = mA->bottomAnchor().constraintEqualTo(safe.bottomAnchor(), -10);
    LayoutConstraint::activate({bottom, mA->trailingAnchor().constraintEqualTo(safe.trailingAnchor(), -10),
                                mA->widthAnchor().constraintEqualToConstant(40),
                                mA->heightAnchor().constraintEqualToConstant(40)});
    mWindow.layoutIfNeeded();
    expectFrame(*mA, {{270, 396}, {40, 40}}, "first");

    // A new constant has to mark the map, the view that holds this constraint, or the next
    // layoutIfNeeded would find nothing to do. The bottom moves to 446 - 60 = 386, so y is 346.
    bottom->setConstant(-60);
    EXPECT_TRUE(mMap->needsLayout());
    mWindow.layoutIfNeeded();
    expectFrame(*mA, {{270, 346}, {40, 40}}, "after the constant changed");

    // Insets are written top, left, bottom, right. x becomes 320 - 30 - 10 - 40 = 240 and y 480 -
    // 60 - 40 = 380. No constraint was touched, so the inset change itself must ask for the
    // layout.
    mWindow.setWindowSafeAreaInsets({20, 0, 0, 30});
    mWindow.layoutIfNeeded();
    expectFrame(*mA, {{240, 380}, {40, 40}}, "after the safe area changed");

    // A weaker rival takes over once the constraint is lowered below it.
    auto rival = at(mA->bottomAnchor().constraintEqualTo(mMap->bottomAnchor()), 500);
    rival->setActive(true);
    mWindow.layoutIfNeeded();
    expectFrame(*mA, {{240, 380}, {40, 40}}, "a required constraint beats the rival");
    bottom->setPriority(400);
    mWindow.layoutIfNeeded();
    expectFrame(*mA, {{240, 440}, {40, 40}}, "the rival, once the constraint is weaker");
}

TEST_F(ConstraintLayout, SafeAreaInsetsAreTheWindowsInsetsAViewOverlaps)
{
    struct Case
    {
        Rect frame;
        EdgeInsets insets;
        Rect guide;
    };
    // An inset is the depth to which a bar covers the view, and the guide is what remains, in the
    // view's own coordinates. At y 20 the top bar covers 44 - 20 = 24 points, leaving 100 - 24 =
    // 76. A view 30 high gets an inset of 30 rather than 44, so the guide's height ends at 0 and
    // not below.
    const Case cases[] = {
        {{{0, 0}, {320, 480}}, {44, 0, 34, 0}, {{0, 44}, {320, 402}}},
        {{{0, 20}, {320, 100}}, {24, 0, 0, 0}, {{0, 24}, {320, 76}}},
        {{{10, 100}, {100, 100}}, {0, 0, 0, 0}, {{0, 0}, {100, 100}}},
        {{{0, 400}, {320, 80}}, {0, 0, 34, 0}, {{0, 0}, {320, 46}}},
        // Entirely under the top bar.
        {{{0, 0}, {320, 30}}, {30, 0, 0, 0}, {{0, 30}, {320, 0}}},
    };
    auto view = std::make_shared<View>(Rect{});
    mMap->addSubview(view);
    for (const Case& c : cases) {
        view->setFrame(c.frame);
        EXPECT_EQ(view->getSafeAreaInsets(), c.insets) << text(c.frame);
        EXPECT_EQ(view->getSafeAreaLayoutGuide().getLayoutFrame(), c.guide) << text(c.frame);
    }
    // Side insets, and a map moved within the window.
    mWindow.setWindowSafeAreaInsets({0, 30, 0, 40});
    // The view now spans 20 to 340 in the window. Its left inset is 30 - 20 = 10; the right one is
    // 340 - (320 - 40) = 60, which includes the 20 points beyond the window's edge.
    mMap->setFrame({{20, 0}, {320, 480}});
    view->setFrame({{0, 0}, {320, 100}});
    EXPECT_EQ(view->getSafeAreaInsets(), (EdgeInsets{0, 10, 0, 60}));
    view->removeFromSuperview();
    EXPECT_EQ(view->getSafeAreaInsets(), EdgeInsets{}) << "outside any window";
}

TEST_F(ConstraintLayout, ActiveConstraintsLiveInTheNearestCommonAncestorAndEndWhenAViewLeaves)
{
    auto c = placedView();
    mA->addSubview(c);
    // The holder is the lowest view containing both ends, and a view counts as containing itself.
    // So a holds the constraint between itself and its child c, while the map holds toMap because
    // the guide belongs to the map.
    auto ownWidth = mA->widthAnchor().constraintEqualToConstant(100);
    auto inside = c->leadingAnchor().constraintEqualTo(mA->leadingAnchor(), 5);
    auto toMap = mA->topAnchor().constraintEqualTo(mMap->getSafeAreaLayoutGuide().topAnchor());
    auto siblings = mA->leadingAnchor().constraintEqualTo(mB->trailingAnchor());
    auto fromDeep = c->topAnchor().constraintEqualTo(mB->bottomAnchor());
    LayoutConstraint::activate({ownWidth, inside, toMap, siblings, fromDeep});
    struct Holder
    {
        std::shared_ptr<LayoutConstraint> constraint;
        View* holder;
    };
    for (const Holder& h : {Holder{ownWidth, mA.get()}, Holder{inside, mA.get()}, Holder{toMap, mMap.get()},
                            Holder{siblings, mMap.get()}, Holder{fromDeep, mMap.get()}}) {
        const auto& kept = h.holder->getConstraints();
        EXPECT_NE(std::find(kept.begin(), kept.end(), h.constraint), kept.end());
        EXPECT_TRUE(h.constraint->isActive());
    }

    mWindow.layoutIfNeeded();
    // The three constraints that reach outside a end here. The two within a's own subtree stay
    // active, because both of their ends leave together.
    mA->removeFromSuperview();
    EXPECT_FALSE(toMap->isActive());
    EXPECT_FALSE(siblings->isActive());
    EXPECT_FALSE(fromDeep->isActive());
    EXPECT_TRUE(ownWidth->isActive());
    EXPECT_TRUE(inside->isActive());
    EXPECT_TRUE(mMap->getConstraints().empty());

    // Back in, a keeps its last frame; only a fresh set places it again.
    const Rect before = mA->getFrame();
    mMap->addSubview(mA);
    // Puts b's trailing edge at 60, so a would shift if siblings had come back to life when a was
    // added again.
    mB->setFrame({{0, 0}, {60, 60}});
    mWindow.layoutIfNeeded();
    EXPECT_EQ(mA->getFrame(), before);

    // Views of different trees share no ancestor: the constraint stays inactive.
    auto loose = std::make_shared<View>(Rect{});
    auto apart = loose->topAnchor().constraintEqualTo(mA->topAnchor());
    apart->setActive(true);
    EXPECT_FALSE(apart->isActive());

    // Moving a view to another parent within the tree ends its outside constraints too.
    toMap->setActive(true);
    ASSERT_TRUE(toMap->isActive());
    // The map is still an ancestor of both ends, so a holder could be found; the change of parent
    // ends the constraint all the same.
    mB->addSubview(mA);
    EXPECT_FALSE(toMap->isActive());
}

TEST_F(ConstraintLayout, ConflictingRequiredConstraintsAreDroppedAndTheRestHolds)
{
    // The later of two required widths is dropped; the height and a weaker wish still apply.
    auto first = mA->widthAnchor().constraintEqualToConstant(100);
    auto conflicting = mA->widthAnchor().constraintEqualToConstant(200);
    auto tooSmall = mA->widthAnchor().constraintLessThanOrEqualToConstant(50);
    // The order of the list decides what survives: 100 comes first, and both 200 and the maximum
    // of 50 contradict it. The leading edge at 7 is a mere wish of 300, and still holds after the
    // conflict.
    LayoutConstraint::activate({first, conflicting, tooSmall, mA->heightAnchor().constraintEqualToConstant(30),
                                at(mA->leadingAnchor().constraintEqualTo(mMap->leadingAnchor(), 7), 300)});
    testing::internal::CaptureStderr();
    mWindow.layoutIfNeeded();
    const std::string log = testing::internal::GetCapturedStderr();
    expectFrame(*mA, {{7, 0}, {100, 30}}, "a");
    EXPECT_NE(log.find("dropped a required constraint"), std::string::npos) << log;
    EXPECT_NE(log.find("View.width == 200"), std::string::npos) << log;
    EXPECT_NE(log.find("View.width <= 50"), std::string::npos) << log;

    // Malformed pairs are refused where they are made.
    testing::internal::CaptureStderr();
    // In order: a vertical edge with a horizontal one, a size with a position, a position set to a
    // bare number, and a position scaled by a factor.
    EXPECT_EQ(mA->topAnchor().constraintEqualTo(mB->leadingAnchor()), nullptr);
    EXPECT_EQ(mA->widthAnchor().constraintEqualTo(mB->topAnchor()), nullptr);
    EXPECT_EQ(mA->topAnchor().constraintEqualToConstant(10), nullptr);
    EXPECT_EQ(mA->topAnchor().constraintEqualTo(mB->topAnchor(), 0.5, 0), nullptr);
    testing::internal::GetCapturedStderr();
    // Since a refused pair yields null, a list may contain one, and activation has to get past it.
    // Returning from the call is the whole check.
    LayoutConstraint::activate({nullptr});
}

TEST(LayoutPass, RunsLayoutSubviewsParentsFirstAndStopsAViewThatNeverSettles)
{
    // The shared log records both the order and the number of runs. mLog is a reference, so the
    // vector must outlive the views. A restless view asks for layout again from within its own
    // layout.
    struct LoggingView : View
    {
        LoggingView(std::string name, std::vector<std::string>& log, bool restless)
            : View(Rect{{0, 0}, {10, 10}}), mName(std::move(name)), mLog(log), mRestless(restless)
        {}
        void layoutSubviews() override
        {
            mLog.push_back(mName);
            if (mRestless)
                setNeedsLayout();
        }
        std::string mName;
        std::vector<std::string>& mLog;
        bool mRestless;
    };
    std::vector<std::string> log;
    auto root = std::make_shared<LoggingView>("root", log, false);
    auto child = std::make_shared<LoggingView>("child", log, false);
    auto grandchild = std::make_shared<LoggingView>("grandchild", log, false);
    root->addSubview(child);
    child->addSubview(grandchild);
    root->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"root", "child", "grandchild"}));

    log.clear();
    root->layoutIfNeeded();
    EXPECT_TRUE(log.empty()) << "nothing asked";
    // The size grows from 10 to 20, which marks the grandchild without causing its ancestors to be
    // laid out again.
    grandchild->setFrame({{0, 0}, {20, 20}});
    root->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"grandchild"}));

    log.clear();
    auto restless = std::make_shared<LoggingView>("restless", log, true);
    root->addSubview(restless);
    testing::internal::CaptureStderr();
    root->layoutIfNeeded();
    const std::string warning = testing::internal::GetCapturedStderr();
    // After 8 runs the pass gives up on the view, so layoutIfNeeded returns instead of looping.
    // Counting a single name keeps entries of other views out of the result.
    EXPECT_EQ(std::count(log.begin(), log.end(), "restless"), 8);
    EXPECT_NE(warning.find("did not settle"), std::string::npos);
}
