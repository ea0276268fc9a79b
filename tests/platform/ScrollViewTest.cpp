// The scroll view: content placed and touched through the offset, offsets set by code (at once or
// animated on the virtual clock), user drags with their delegate calls, paging, directional lock, gliding
// after a release, scrolling a rectangle into view; and the page control's painted dots.
#include "platform/views/ScrollView.h"
#include "platform/controls/PageControl.h"
#include "platform/drawing/Image.h"
#include "platform/drawing/Snapshot.h"
#include "platform/gestures/PanGestureRecognizer.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/views/Window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace platform;
using Phase = Window::TouchPhase;
using Strings = std::vector<std::string>;

namespace {

std::string scrollOffsetText(const Point& p)
{
    return std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y));
}

class RecordingScrollDelegate : public ScrollViewDelegate
{
public:
    void scrollViewDidScroll(ScrollView& view) override
    {
        mLog.push_back("scroll " + scrollOffsetText(view.getContentOffset()));
    }
    void scrollViewWillBeginDragging(ScrollView& view) override
    {
        mLog.push_back("will drag " + scrollOffsetText(view.getContentOffset()));
    }
    void scrollViewDidEndDecelerating(ScrollView& view) override
    {
        mLog.push_back("end " + scrollOffsetText(view.getContentOffset()));
    }
    Strings mLog;
    int count(const std::string& prefix) const
    {
        int n = 0;
        for (const std::string& line : mLog)
            n += line.rfind(prefix, 0) == 0;
        return n;
    }
};

// Counts how the touches that reach it end.
class ScrolledPageView : public View
{
public:
    using View::View;
    void touchesEnded(const TouchList&) override { ++mEnded; }
    void touchesCancelled(const TouchList&) override { ++mCancelled; }
    int mEnded = 0;
    int mCancelled = 0;
};

// A 200 × 100 scroll view at (50, 100) of a window, five pages wide and three high, under virtual time.
struct ScrollScene
{
    VirtualClock mClock;
    Window mWindow{Rect{{0, 0}, {320, 480}}};
    std::shared_ptr<ScrollView> mScroll = std::make_shared<ScrollView>(Rect{{50, 100}, {200, 100}});
    RecordingScrollDelegate mDelegate;

    ScrollScene()
    {
        mScroll->setContentSize({1000, 300});
        mScroll->setDelegate(&mDelegate);
        mWindow.addSubview(mScroll);
    }
    static void advance(int ms) { RunLoop::main().advance(std::chrono::milliseconds(ms)); }
    // A finger from `from` by `by` in `steps` moves of `stepMs` each, then lifted after `restMs`.
    void drag(const Point& from, const Point& by, int steps = 5, int stepMs = 16, int restMs = 16)
    {
        mWindow.sendTouch(Phase::eBegan, from);
        for (int i = 1; i <= steps; ++i) {
            advance(stepMs);
            mWindow.sendTouch(Phase::eMoved, {from.x + by.x * i / steps, from.y + by.y * i / steps});
        }
        advance(restMs);
        mWindow.sendTouch(Phase::eEnded, {from.x + by.x, from.y + by.y});
    }
    std::string offset() const { return scrollOffsetText(mScroll->getContentOffset()); }
};

} // namespace

// Subviews sit in content coordinates: the offset moves what is hit and where points convert to.
TEST(ScrollView, ContentOffsetShiftsHitTestingOfSubviews)
{
    ScrollScene scene;
    auto box = std::make_shared<View>(Rect{{300, 120}, {50, 50}});
    scene.mScroll->addSubview(box);
    EXPECT_NE(scene.mWindow.hitTest({75, 245}), box.get()) << "off screen before scrolling";
    scene.mScroll->setContentOffset({280, 100});
    EXPECT_EQ(scene.mWindow.hitTest({75, 125}), box.get());
    EXPECT_EQ(scrollOffsetText(box->convertPointToView({0, 0}, nullptr)), "70,120");
    EXPECT_NE(scene.mWindow.hitTest({40, 125}), box.get()) << "outside the scroll view's own frame";
}

// Offsets set by code tell the delegate: once at once, or at each frame of an animation that ends on the
// target; setting the present offset is silent. Code never counts as a drag or a deceleration.
TEST(ScrollView, CodeOffsetsTellDidScrollOnly)
{
    ScrollScene scene;
    scene.mScroll->setContentOffset({100, 0});
    EXPECT_EQ(scene.mDelegate.mLog, Strings{"scroll 100,0"});
    scene.mScroll->setContentOffset({100, 0});
    EXPECT_EQ(scene.mDelegate.mLog.size(), 1u);

    scene.mDelegate.mLog.clear();
    scene.mScroll->setContentOffset({500, 200}, true);
    EXPECT_EQ(scene.offset(), "100,0") << "animated: nothing moves before the first frame";
    ScrollScene::advance(150);
    const Point halfway = scene.mScroll->getContentOffset();
    EXPECT_NEAR(halfway.x, 300, 15);
    EXPECT_NEAR(halfway.y, 100, 8);
    ScrollScene::advance(200);
    EXPECT_EQ(scene.offset(), "500,200");
    EXPECT_GE(scene.mDelegate.count("scroll "), 10);
    EXPECT_EQ(scene.mDelegate.mLog.back(), "scroll 500,200");
    EXPECT_EQ(scene.mDelegate.count("will drag"), 0);
    EXPECT_EQ(scene.mDelegate.count("end"), 0);
    const size_t heard = scene.mDelegate.mLog.size();
    ScrollScene::advance(500);
    EXPECT_EQ(scene.mDelegate.mLog.size(), heard) << "the animation has stopped";
}

// A user drag tells will-begin once, before its first move; the content follows the finger within the
// content; a slow release comes to rest without gliding. A tap is no drag, and a disabled scroll view
// does not move.
TEST(ScrollView, UserDragsFollowTheFingerWithinTheContent)
{
    ScrollScene scene;
    scene.drag({200, 150}, {-60, -20}, 3, 16, 200);
    EXPECT_EQ(scene.mDelegate.mLog, (Strings{"will drag 0,0", "scroll 20,7", "scroll 40,13", "scroll 60,20"}));
    ScrollScene::advance(1000);
    EXPECT_EQ(scene.mDelegate.mLog.size(), 4u);

    scene.mDelegate.mLog.clear();
    scene.drag({200, 150}, {400, 400}, 4, 16, 200);
    EXPECT_EQ(scene.offset(), "0,0") << "held at the content's start";

    scene.mDelegate.mLog.clear();
    scene.mWindow.sendTouch(Phase::eBegan, {200, 150});
    scene.mWindow.sendTouch(Phase::eEnded, {200, 150});
    scene.mScroll->setScrollEnabled(false);
    scene.drag({200, 150}, {-100, 0});
    ScrollScene::advance(1000);
    EXPECT_TRUE(scene.mDelegate.mLog.empty());
    EXPECT_EQ(scene.offset(), "0,0");
}

// Released with paging on, the content settles on the nearest page, or the next one in a fling's
// direction, within the content; the delegate hears the end once, at the page.
TEST(ScrollView, PagingSettlesOnAPage)
{
    struct Case
    {
        const char* name;
        Point startOffset;
        double dragX;
        int stepMs;
        int restMs;
        const char* page;
    };
    const Case cases[] = {
        {"slow, under half a page", {200, 0}, -90, 50, 200, "200,0"},
        {"slow, over half a page", {200, 0}, -110, 50, 200, "400,0"},
        {"slow back over half a page", {400, 0}, 120, 50, 200, "200,0"},
        {"fling under half a page", {200, 0}, -50, 16, 16, "400,0"},
        {"fling back", {400, 0}, 50, 16, 16, "200,0"},
        {"fling past the last page", {800, 0}, -50, 16, 16, "800,0"},
    };
    for (const Case& c : cases) {
        ScrollScene scene;
        scene.mScroll->setPagingEnabled(true);
        scene.mScroll->setDirectionalLockEnabled(true);
        scene.mScroll->setContentOffset(c.startOffset);
        scene.mDelegate.mLog.clear();
        scene.drag({200, 150}, {c.dragX, 0}, 5, c.stepMs, c.restMs);
        ScrollScene::advance(1000);
        EXPECT_EQ(scene.offset(), c.page) << c.name;
        EXPECT_EQ(scene.mDelegate.count("will drag"), 1) << c.name;
        // The content held at its end never left the page: nothing to settle, no end to tell.
        const bool settles = std::string(c.name) != "fling past the last page";
        EXPECT_EQ(scene.mDelegate.count("end"), settles ? 1 : 0) << c.name;
        if (settles) {
            EXPECT_EQ(scene.mDelegate.mLog.back(), std::string("end ") + c.page) << c.name;
        }
    }
}

// With directional lock a drag that starts mostly along one axis stays on it; a diagonal one, or any drag
// without the lock, moves both ways.
TEST(ScrollView, DirectionalLockKeepsADragOnItsAxis)
{
    struct Case
    {
        bool lock;
        Point by;
        const char* offset;
    };
    const Case cases[] = {
        {true, {-60, -20}, "60,0"},
        {true, {-15, -60}, "0,60"},
        {true, {-50, -40}, "50,40"},
        {false, {-60, -20}, "60,20"},
    };
    for (const Case& c : cases) {
        ScrollScene scene;
        scene.mScroll->setDirectionalLockEnabled(c.lock);
        scene.drag({200, 150}, c.by, 4, 16, 200);
        EXPECT_EQ(scene.offset(), c.offset) << "lock " << c.lock << " by " << scrollOffsetText(c.by);
    }
}

// A fast release without paging glides on, slowing down, and stops within the content; the delegate
// hears the end once. The drag takes the touch from the view it began on.
TEST(ScrollView, ReleasedWithSpeedTheContentGlidesToRest)
{
    ScrollScene scene;
    auto page = std::make_shared<ScrolledPageView>(Rect{{0, 0}, {1000, 300}});
    scene.mScroll->addSubview(page);
    scene.drag({200, 150}, {-50, 0}, 5, 16, 16);
    EXPECT_EQ(page->mCancelled, 1);
    EXPECT_EQ(page->mEnded, 0);
    const double released = scene.mScroll->getContentOffset().x;
    EXPECT_TRUE(scene.mScroll->isDecelerating());
    ScrollScene::advance(100);
    const double early = scene.mScroll->getContentOffset().x;
    EXPECT_GT(early, released + 30);
    ScrollScene::advance(5000);
    EXPECT_FALSE(scene.mScroll->isDecelerating());
    const double rest = scene.mScroll->getContentOffset().x;
    EXPECT_GT(rest, early);
    EXPECT_LE(rest, 800.0);
    EXPECT_EQ(scene.mDelegate.count("end"), 1);
    EXPECT_EQ(scene.mDelegate.mLog.back().substr(0, 4), "end ");

    // A hard fling stops at the content's end.
    scene.drag({200, 150}, {-150, 0}, 3, 10, 10);
    ScrollScene::advance(5000);
    EXPECT_EQ(scene.offset(), "800,0");

    // A finger that goes down stops the glide; lifted, the content stays. Paged, it settles on a page.
    for (const bool paging : {false, true}) {
        scene.mScroll->setPagingEnabled(paging);
        scene.mScroll->setContentOffset({0, 0});
        scene.drag({200, 150}, {-50, 0}, 5, 16, 16);
        ScrollScene::advance(50);
        scene.mWindow.sendTouch(Phase::eBegan, {200, 150});
        EXPECT_FALSE(scene.mScroll->isDecelerating());
        scene.mDelegate.mLog.clear();
        ScrollScene::advance(500);
        EXPECT_TRUE(scene.mDelegate.mLog.empty());
        scene.mWindow.sendTouch(Phase::eEnded, {200, 150});
        ScrollScene::advance(500);
        if (paging) {
            ASSERT_FALSE(scene.mDelegate.mLog.empty());
            EXPECT_EQ(scene.mDelegate.mLog.back(), "end 0,0") << "the nearest page to where it was caught";
        } else {
            EXPECT_TRUE(scene.mDelegate.mLog.empty());
        }
    }
}

// The least scroll that shows the rectangle, within the content; a rectangle larger than the view shows
// its top-left corner.
TEST(ScrollView, ScrollRectToVisible)
{
    struct Case
    {
        Point from;
        Rect rect;
        const char* offset;
    };
    const Case cases[] = {
        {{0, 0}, {{50, 20}, {40, 40}}, "0,0"},         {{0, 0}, {{400, 150}, {100, 100}}, "300,150"},
        {{600, 200}, {{100, 50}, {40, 40}}, "100,50"}, {{0, 0}, {{300, 50}, {500, 300}}, "300,50"},
        {{0, 0}, {{950, 280}, {200, 100}}, "800,200"},
    };
    for (const Case& c : cases) {
        ScrollScene scene;
        scene.mScroll->setContentOffset(c.from);
        scene.mScroll->scrollRectToVisible(c.rect, false);
        EXPECT_EQ(scene.offset(), c.offset);
    }
    ScrollScene scene;
    scene.mScroll->scrollRectToVisible({{400, 0}, {200, 100}}, true);
    EXPECT_EQ(scene.offset(), "0,0");
    ScrollScene::advance(400);
    EXPECT_EQ(scene.offset(), "400,0");
}

// The page control keeps its page within its pages and paints one dot per page, the current one in its
// own tint, the row centred.
TEST(PageControl, PaintsOneDotPerPageInItsTints)
{
    Window window(Rect{{0, 0}, {100, 40}});
    window.setContentScaleFactor(1.0);
    auto control = std::make_shared<PageControl>(Rect{{0, 0}, {100, 40}});
    control->setContentScaleFactor(1.0);
    control->setCurrentPage(2);
    EXPECT_EQ(control->getCurrentPage(), 0);
    control->setNumberOfPages(3);
    control->setCurrentPage(7);
    EXPECT_EQ(control->getCurrentPage(), 2);
    control->setCurrentPage(1);
    EXPECT_EQ(control->getDumpText(), "page 2 of 3");
    EXPECT_EQ(control->intrinsicContentSize().width, 3 * 7 + 2 * 9);
    control->setPageIndicatorTintColor(Color{0, 0, 1, 1});
    control->setCurrentPageIndicatorTintColor(Color{1, 0, 0, 1});
    window.setBackgroundColor(Color{1, 1, 1, 1});
    window.addSubview(control);

    const Image image = Snapshot::capture(window);
    ASSERT_EQ(image.mWidth, 100);
    // Dots of 7 points start at 30.5, 46.5 and 62.5; their centres are 4 points on, 20 down.
    auto colourAt = [&](int x) {
        const std::uint8_t* p = image.pixel(x, 20);
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    };
    EXPECT_EQ(colourAt(34), "0,0,255");
    EXPECT_EQ(colourAt(50), "255,0,0");
    EXPECT_EQ(colourAt(66), "0,0,255");
    EXPECT_EQ(colourAt(42), "255,255,255") << "between the dots";
    control->setNumberOfPages(1);
    EXPECT_EQ(control->getCurrentPage(), 0);
}

// A scroll view that goes away in the middle of a drag on one of its subviews, or while its content
// glides, leaves nothing behind that still calls it.
TEST(ScrollView, GoesAwayMidDragOrMidGlide)
{
    ScrollScene scene;
    auto page = std::make_shared<View>(Rect{{0, 0}, {1000, 300}});
    scene.mScroll->addSubview(page);
    scene.mWindow.sendTouch(Phase::eBegan, {200, 150});
    ScrollScene::advance(16);
    scene.mWindow.sendTouch(Phase::eMoved, {150, 150});
    scene.mScroll->removeFromSuperview();
    scene.mScroll.reset();
    ScrollScene::advance(16);
    EXPECT_TRUE(scene.mWindow.sendTouch(Phase::eMoved, {100, 150})) << "the touched subview is still held";
    EXPECT_TRUE(scene.mWindow.sendTouch(Phase::eEnded, {100, 150}));

    auto gliding = std::make_shared<ScrollView>(Rect{{50, 100}, {200, 100}});
    gliding->setContentSize({1000, 300});
    scene.mWindow.addSubview(gliding);
    scene.drag({200, 150}, {-50, 0}, 5, 16, 16);
    ASSERT_TRUE(gliding->isDecelerating());
    gliding->removeFromSuperview();
    gliding.reset();
    ScrollScene::advance(1000);
}
