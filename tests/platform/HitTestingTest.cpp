/*
 * Builds small view trees under a 320 by 480 window and checks which view a point finds, how
 * points convert between views, who hears the phases of a touch, and how the tree prints. Each
 * test makes its own window, so no state passes from one to the next. The hit tests tell views
 * apart by integer tags, the touch test by names in a shared log whose order matters as much as
 * its entries. Expected positions follow by hand from frames, bounds origins and transforms.
 */
#include "platform/layout/LayoutConstraint.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using platform::AffineTransform;
using platform::LayoutConstraint;
using platform::Point;
using platform::Rect;
using platform::TouchList;
using platform::View;
using platform::Window;

namespace {

// Some callers drop the returned pointer, so the view then lives on through the parent's hold on
// it; the others keep it to change the view afterwards.
std::shared_ptr<View> tagged(View& parent, const Rect& frame, int tag)
{
    auto view = std::make_shared<View>(frame);
    view->setTag(tag);
    parent.addSubview(view);
    return view;
}

// Takes touches only for its subviews, as an overlay laid over the whole map does.
class PassThroughView : public View
{
public:
    using View::View;
    // The base search answers with this view when no subview takes the point. Turning that answer
    // into null lets the caller's search go on to what lies behind: (200, 350) is inside the
    // overlay but outside its subview, so the hit falls to tag 1.
    View* hitTest(const Point& point) override
    {
        View* hit = View::hitTest(point);
        return hit == this ? nullptr : hit;
    }
};

// Logs each touch phase with its location, by name.
class TouchLog : public View
{
public:
    // The log is held by reference and must outlive the view; the tests declare it before the
    // window and the views.
    TouchLog(const Rect& frame, std::string name, std::vector<std::string>& log)
        : View(frame), mName(std::move(name)), mLog(log)
    {}
    void touchesBegan(const TouchList& touches) override { record("began", touches); }
    void touchesMoved(const TouchList& touches) override { record("moved", touches); }
    void touchesEnded(const TouchList& touches) override { record("ended", touches); }
    void touchesCancelled(const TouchList& touches) override { record("cancelled", touches); }

private:
    void record(const char* phase, const TouchList& touches)
    {
        // A failed ASSERT returns from this function, so touches[0] is not read from an empty
        // list. It needs a void function, which is why the check sits here.
        ASSERT_EQ(touches.size(), 1u);
        mLog.push_back(mName + " " + phase + " " + std::to_string(int(std::lround(touches[0].x))) + "," +
                       std::to_string(int(std::lround(touches[0].y))));
    }
    std::string mName;
    std::vector<std::string>& mLog;
};

// Stands in for a view with its own class name and text in the dump. The name is kept as a bare
// pointer, so it must outlive the view, as a string literal does.
class NamedView : public View
{
public:
    NamedView(const char* name, std::string text) : View(Rect{}), mName(name), mText(std::move(text)) {}
    const char* getClassName() const override { return mName; }
    std::string getDumpText() const override { return mText; }

private:
    const char* mName;
    std::string mText;
};

// Exact equality would be too strict after a quarter turn, since the cosine of a floating-point pi
// / 2 is not exactly zero.
bool near(const Point& a, const Point& b)
{
    return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9;
}

} // namespace

TEST(HitTesting, FindsTheTopmostViewThatTakesTheTouch)
{
    Window window(Rect{{0, 0}, {320, 480}});
    // The view tagged 1 fills the window, so no case expects 100; getting it would mean that the
    // search passed over that view.
    window.setTag(100);
    auto back = tagged(window, {{0, 0}, {320, 480}}, 1);
    auto a = tagged(*back, {{10, 10}, {100, 100}}, 2);
    tagged(*a, {{50, 50}, {100, 100}}, 3);
    auto b = tagged(*back, {{200, 10}, {100, 100}}, 4);
    // Its subview spans x 250..350, y 60..160 in the window, while this view ends at x 300, y 110.
    // So (290, 100) is in both and finds 5, but (290, 130) is cut off and falls to 1.
    b->setClipsToBounds(true);
    tagged(*b, {{50, 50}, {100, 100}}, 5);
    // This view and the next two each have a subview of their full size, so the cases show that
    // the whole subtree is passed over, not just its root.
    auto hidden = tagged(*back, {{0, 200}, {100, 50}}, 20);
    hidden->setHidden(true);
    tagged(*hidden, {{0, 0}, {100, 50}}, 21);
    auto clear = tagged(*back, {{100, 200}, {100, 50}}, 22);
    clear->setAlpha(0.0);
    tagged(*clear, {{0, 0}, {100, 50}}, 23);
    auto inert = tagged(*back, {{200, 200}, {100, 50}}, 24);
    inert->setUserInteractionEnabled(false);
    tagged(*inert, {{0, 0}, {100, 50}}, 25);
    auto overlay = std::make_shared<PassThroughView>(Rect{{0, 300}, {320, 100}});
    back->addSubview(overlay);
    tagged(*overlay, {{10, 10}, {50, 50}}, 6);
    // Turned a quarter about its centre (150, 430): it covers x 140..160, y 380..480.
    auto turned = tagged(*back, {{100, 420}, {100, 20}}, 7);
    // To test (150, 390), take its offset from the centre, (0, -40), and turn it back: it lies 40
    // along the view's width, within the half width of 50, so the view is hit.
    turned->setTransform(AffineTransform::rotation(std::numbers::pi / 2));

    struct Case
    {
        Point point;
        int tag;
        const char* what;
    };
    const Case cases[] = {
        {{20, 20}, 2, "a view"},
        {{5, 5}, 1, "its parent beside it"},
        {{130, 130}, 3, "a subview reaching outside an unclipped parent"},
        {{250, 50}, 4, "a clipping view"},
        {{290, 100}, 5, "a subview within the clipping parent"},
        {{290, 130}, 1, "a subview outside the clipping parent"},
        {{50, 225}, 1, "a hidden subtree"},
        {{150, 225}, 1, "a subtree of alpha 0"},
        {{250, 225}, 1, "a subtree without interaction"},
        {{30, 330}, 6, "a subview of a pass-through view"},
        {{200, 350}, 1, "through a pass-through view"},
        {{150, 390}, 7, "a turned view where it turned to"},
        {{150, 470}, 7, "a turned view outside its frame"},
        {{110, 425}, 1, "a turned view where it was"},
        {{-5, 10}, -1, "outside the window"},
    };
    for (const Case& c : cases) {
        View* hit = window.hitTest(c.point);
        // No view has the tag -1, so it can stand for a null result.
        EXPECT_EQ(hit ? hit->getTag() : -1, c.tag) << c.what;
    }

    // Alpha below 0.01 counts as transparent; at 0.01 the view is touched.
    clear->setAlpha(0.009);
    EXPECT_EQ(window.hitTest({150, 225})->getTag(), 1);
    clear->setAlpha(0.01);
    EXPECT_EQ(window.hitTest({150, 225})->getTag(), 23);
}

TEST(HitTesting, PointsConvertThroughFramesBoundsOriginsAndTransforms)
{
    Window window(Rect{{0, 0}, {320, 480}});
    auto parent = std::make_shared<View>(Rect{{10, 20}, {200, 200}});
    window.addSubview(parent);
    // Scrolled: its content shows 30 points higher.
    parent->setBounds({{0, 30}, {200, 200}});
    auto plain = std::make_shared<View>(Rect{{5, 40}, {50, 50}});
    auto scaled = std::make_shared<View>(Rect{{100, 100}, {40, 20}});
    scaled->setTransform(AffineTransform::scale(2, 2));
    parent->addSubview(plain);
    parent->addSubview(scaled);

    struct Case
    {
        const View* from;
        Point point;
        const View* to;
        Point expected;
    };
    // A null target means window coordinates. The first case adds frame origins and takes off the
    // parent's bounds origin: x = 10 + 5 = 15, y = 20 + 40 - 30 = 30. Scaling works about the
    // centre, (120, 110) in the parent, so the scaled view's corner moves from (100, 100) to (80,
    // 90), which is (90, 80) in the window.
    const Case cases[] = {
        {plain.get(), {0, 0}, nullptr, {15, 30}},       {plain.get(), {0, 0}, &window, {15, 30}},
        {plain.get(), {10, 5}, parent.get(), {15, 45}}, {scaled.get(), {0, 0}, nullptr, {90, 80}},
        {scaled.get(), {20, 10}, nullptr, {130, 100}},  {plain.get(), {0, 0}, scaled.get(), {-37.5, -25}},
        {&window, {90, 80}, scaled.get(), {0, 0}},
    };
    for (const Case& c : cases) {
        const Point converted = c.from->convertPointToView(c.point, c.to);
        EXPECT_TRUE(near(converted, c.expected)) << converted.x << ", " << converted.y;
        // And back.
        const Point back = c.from->convertPointFromView(converted, c.to);
        EXPECT_TRUE(near(back, c.point)) << back.x << ", " << back.y;
    }
    EXPECT_EQ(scaled->convertRectToView(scaled->getBounds(), nullptr), (Rect{{90, 80}, {80, 40}}));

    // A quarter turn about the centre, clockwise on screen: the top left corner goes to the top right.
    scaled->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
    // The new transform replaces the scaling. The corner's offset from the centre, (-20, -10),
    // turns into (10, -20), giving (130, 90) in the parent and (140, 80) in the window.
    EXPECT_TRUE(near(scaled->convertPointToView({0, 0}, nullptr), {140, 80}));
}

TEST(Touches, LaterPhasesGoToTheViewTheTouchBeganOn)
{
    std::vector<std::string> log;
    Window window(Rect{{0, 0}, {320, 480}});
    auto target = std::make_shared<TouchLog>(Rect{{100, 100}, {100, 100}}, "target", log);
    auto other = std::make_shared<TouchLog>(Rect{{0, 0}, {50, 50}}, "other", log);
    window.addSubview(target);
    window.addSubview(other);
    using Phase = Window::TouchPhase;

    EXPECT_TRUE(window.sendTouch(Phase::eBegan, {150, 160}));
    // This point lies over the other view, yet the target hears it in its own coordinates: 10 -
    // 100 = -90 on both axes.
    EXPECT_TRUE(window.sendTouch(Phase::eMoved, {10, 10}));
    EXPECT_TRUE(window.sendTouch(Phase::eEnded, {20, 20}));
    EXPECT_FALSE(window.sendTouch(Phase::eMoved, {20, 20})) << "no touch under way";
    EXPECT_EQ(log,
              (std::vector<std::string>{"target began 50,60", "target moved -90,-90", "target ended -80,-80"}));

    log.clear();
    EXPECT_FALSE(window.sendTouch(Phase::eBegan, {-10, -10})) << "began nowhere";
    EXPECT_FALSE(window.sendTouch(Phase::eEnded, {150, 150}));
    EXPECT_TRUE(window.sendTouch(Phase::eBegan, {150, 150}));
    // A second begin while a touch is under way first cancels the old touch on its own view, at
    // the new location, and only then begins on the view found there.
    EXPECT_TRUE(window.sendTouch(Phase::eBegan, {10, 10}));
    EXPECT_TRUE(window.sendTouch(Phase::eCancelled, {10, 10}));
    EXPECT_EQ(log, (std::vector<std::string>{"target began 50,50", "target cancelled -90,-90", "other began 10,10",
                                             "other cancelled 10,10"}));

    // A view that leaves the tree (and is let go by everyone else) still hears the end of its touch.
    log.clear();
    EXPECT_TRUE(window.sendTouch(Phase::eBegan, {150, 150}));
    target->removeFromSuperview();
    // With the test's pointer gone too, the touch under way has to keep the view alive until its
    // last phase is delivered.
    target.reset();
    EXPECT_TRUE(window.sendTouch(Phase::eEnded, {150, 150}));
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(log.back().rfind("target ended", 0), 0u);
}

TEST(TreeDump, ListsEveryViewWithItsLaidOutFrame)
{
    Window window(Rect{{0, 0}, {320, 480}});
    auto panel = std::make_shared<View>(Rect{{10, 20.5}, {100, 44.25}});
    panel->setHidden(true);
    panel->setAlpha(0.5);
    window.addSubview(panel);
    auto label = std::make_shared<NamedView>("Label", "Say \"hi\"\nthere");
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    panel->addSubview(label);
    // The label starts with an empty frame, so the printed one comes from these constraints: 100 /
    // 3 prints as 33.33, and -0.001 rounds to 0 without a minus sign.
    LayoutConstraint::activate({label->leadingAnchor().constraintEqualTo(panel->leadingAnchor(), 5),
                                label->topAnchor().constraintEqualTo(panel->topAnchor()),
                                label->widthAnchor().constraintEqualTo(panel->widthAnchor(), 1.0 / 3.0, 0),
                                label->heightAnchor().constraintEqualToConstant(-0.001)});
    window.addSubview(std::make_shared<NamedView>("Empty", ""));
    EXPECT_EQ(window.dumpTree(),
              "Window frame=(0, 0, 320, 480) hidden=no alpha=1\n"
              "  View frame=(10, 20.5, 100, 44.25) hidden=yes alpha=0.5\n"
              "    Label frame=(5, 0, 33.33, 0) hidden=no alpha=1 text=\"Say \\\"hi\\\"\\nthere\"\n"
              "  Empty frame=(0, 0, 0, 0) hidden=no alpha=1\n");
}
