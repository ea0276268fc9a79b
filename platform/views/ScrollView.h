#pragma once

#include "platform/runtime/RunLoop.h"
#include "platform/views/View.h"

#include <memory>

namespace platform {

class GestureRecognizer;
class PanGestureRecognizer;
class ScrollView;

// How far an offset animation of scroll views and tables has come at time fraction `t` (0 to 1): slow at both
// ends.
double scrollEaseInOut(double t);

// Hears a scroll view move. Main thread only; the scroll view does not hold it.
class ScrollViewDelegate
{
public:
    virtual ~ScrollViewDelegate() = default;

    // After every change of the content offset: a drag, a deceleration or paging step, an animation
    // frame, or code setting it.
    virtual void scrollViewDidScroll(ScrollView& scrollView) { (void)scrollView; }
    // A user's drag is about to move the content (never for offsets set by code).
    virtual void scrollViewWillBeginDragging(ScrollView& scrollView) { (void)scrollView; }
    // The motion that followed a released drag (gliding on, or settling on a page) has come to rest.
    virtual void scrollViewDidEndDecelerating(ScrollView& scrollView) { (void)scrollView; }
};

// A view whose content is larger than itself: its subviews are placed in content coordinates, and the
// content offset (the bounds origin) says which point of the content shows at the view's top left, for
// painting and hit testing alike. It clips to its bounds by default.
//
// A finger drags the content (through its own pan recogniser, which takes the touch from the views inside
// once the drag has begun) within 0 … content size − bounds size on each axis. Released with speed, the
// content glides on and slows down; with paging on it settles instead on the page (a bounds-sized step of
// the content) nearest to where it was let go, or the next one in the direction of a fling. Directional
// lock keeps a drag that starts mostly along one axis on that axis. Animated offsets and the motion after
// a drag run on the main run loop's time (virtual under a VirtualClock). Main thread only.
class ScrollView : public View
{
public:
    // Content moves slower than this (points per second) count as at rest.
    static constexpr double scMinimumSpeed = 10.0;
    // A release faster than this along a paging axis goes on to the next page.
    static constexpr double scPagingFlingSpeed = 200.0;
    // Seconds an animated offset change and a page settling take.
    static constexpr double scAnimationDuration = 0.3;

    explicit ScrollView(const Rect& frame);
    ~ScrollView() override;

    const char* getClassName() const override { return "ScrollView"; }

    Point getContentOffset() const { return getBounds().origin; }
    // Stops any motion under way; animated, the content moves there over scAnimationDuration (an ease-in-out
    // curve), telling the delegate at each frame. Offsets set by code are not limited to the content.
    void setContentOffset(const Point& offset, bool animated = false);
    const Size& getContentSize() const { return mContentSize; }
    // Sizes that are negative or not finite count as 0.
    void setContentSize(const Size& size);
    // The largest offset a drag reaches on each axis: content size − bounds size, at least 0.
    Point getMaximumContentOffset() const;
    // Scrolls the least that brings the rectangle (content coordinates) into view, within the content; when
    // it is larger than the bounds, its top-left corner.
    void scrollRectToVisible(const Rect& rect, bool animated);

    bool isPagingEnabled() const { return mPagingEnabled; }
    void setPagingEnabled(bool enabled) { mPagingEnabled = enabled; }
    bool isDirectionalLockEnabled() const { return mDirectionalLockEnabled; }
    void setDirectionalLockEnabled(bool enabled) { mDirectionalLockEnabled = enabled; }
    // Off: drags move nothing (the offset may still be set by code).
    bool isScrollEnabled() const;
    void setScrollEnabled(bool enabled);
    // Whether a bar showing the position along each axis may appear; kept for the caller's choice (the
    // painted views draw no such bar, so screenshots are the same either way).
    bool getShowsHorizontalScrollIndicator() const { return mShowsHorizontalIndicator; }
    void setShowsHorizontalScrollIndicator(bool shows) { mShowsHorizontalIndicator = shows; }
    bool getShowsVerticalScrollIndicator() const { return mShowsVerticalIndicator; }
    void setShowsVerticalScrollIndicator(bool shows) { mShowsVerticalIndicator = shows; }

    ScrollViewDelegate* getDelegate() const { return mDelegate; }
    void setDelegate(ScrollViewDelegate* delegate) { mDelegate = delegate; }

    // A finger is dragging the content; the content moves on its own after a drag (a finger that goes down
    // stops that).
    bool isDragging() const { return mDragging; }
    bool isDecelerating() const { return mMotion == Motion::eDecelerating || mMotion == Motion::eSettling; }
    // The recogniser that drives the drags, for callers that coordinate other recognisers with it.
    PanGestureRecognizer& getPanGestureRecognizer() const { return *mPan; }

private:
    enum class Motion
    {
        eNone,
        // Code's animated offset.
        eAnimating,
        // Gliding on after a release, slowing down.
        eDecelerating,
        // Moving onto a page after a release.
        eSettling
    };
    enum class Lock
    {
        eNone,
        eHorizontal,
        eVertical
    };

    void handlePan(GestureRecognizer& recognizer);
    void endDrag(const Point& velocity, bool cancelled);
    // Moves the content, telling the delegate when the offset changed.
    void applyOffset(const Point& offset);
    Point clampToContent(const Point& offset) const;
    Point pageTarget(const Point& velocity) const;
    void startTransition(Motion motion, const Point& target);
    void startMotionTimer();
    void stopMotion();
    void tick();
    // Ends the motion; the delegate hears it when the motion followed a drag.
    void finishMotion();

    Size mContentSize;
    bool mPagingEnabled = false;
    bool mDirectionalLockEnabled = false;
    bool mShowsHorizontalIndicator = true;
    bool mShowsVerticalIndicator = true;
    ScrollViewDelegate* mDelegate = nullptr;
    std::shared_ptr<PanGestureRecognizer> mPan;

    bool mDragging = false;
    // The finger now down stopped a motion after a drag.
    bool mCaught = false;
    Lock mLock = Lock::eNone;
    Point mDragStartOffset;

    Motion mMotion = Motion::eNone;
    RunLoop::TimerId mTimer = 0;
    RunLoop::Clock::time_point mMotionStart;
    RunLoop::Clock::time_point mLastTick;
    Point mFrom;
    Point mTo;
    Point mVelocity;
};

} // namespace platform
