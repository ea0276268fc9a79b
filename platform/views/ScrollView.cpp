/*
 * Scrolls by moving the bounds origin, driven by a finger, by code or by a timer. Drags arrive in
 * handlePan, and their release goes through endDrag, which starts a glide or a move onto a page;
 * code enters at setContentOffset. One timer serves whichever motion mMotion names, and tick
 * advances it by the time that has passed. Each of these paths changes the offset through
 * applyOffset, where the delegate hears of it and may set another offset, so tick looks at mMotion
 * again afterwards.
 */
#include "platform/views/ScrollView.h"

#include "platform/gestures/PanGestureRecognizer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

namespace platform {

namespace {

// The share of its speed gliding content keeps after each millisecond.
constexpr double kDecelerationPerMillisecond = 0.998;
// A drag locks onto an axis when it starts at least this many times farther along it than across.
constexpr double kLockRatio = 2.0;

double seconds(RunLoop::Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

double finiteOrZero(double value)
{
    // NaN fails isfinite and becomes 0 too, which keeps the limits passed to std::clamp in order.
    return std::isfinite(value) && value > 0.0 ? value : 0.0;
}

// The page along one axis a release at `position` (in pages) with `speed` (points per second of the
// content) goes to: the nearest one, or the next one in the direction of a fling.
double pageAlong(double position, double speed)
{
    // floor + 1 and ceil − 1 leave a page even from exactly on it: a fling at 2.0 goes to 3 or 1,
    // where plain ceil or floor would stay at 2. From 1.3 the results are 2 and 1.
    if (speed > ScrollView::scPagingFlingSpeed)
        return std::floor(position) + 1.0;
    if (speed < -ScrollView::scPagingFlingSpeed)
        return std::ceil(position) - 1.0;
    return std::round(position);
}

// The scroll view's own pan, which also tells it when a finger goes down and lifts: a finger that touches
// moving content stops it, whether or not it goes on to drag.
class ScrollPanGestureRecognizer : public PanGestureRecognizer
{
public:
    std::function<void()> mDown;
    std::function<void()> mUp;

    void touchesBegan(const std::vector<Touch>& touches) override
    {
        PanGestureRecognizer::touchesBegan(touches);
        if (mDown)
            mDown();
    }
    void touchesEnded(const std::vector<Touch>& touches) override
    {
        PanGestureRecognizer::touchesEnded(touches);
        if (mUp)
            mUp();
    }
    void touchesCancelled(const std::vector<Touch>& touches) override
    {
        PanGestureRecognizer::touchesCancelled(touches);
        if (mUp)
            mUp();
    }
};

} // namespace

ScrollView::ScrollView(const Rect& frame) : View(frame)
{
    setClipsToBounds(true);
    auto pan = std::make_shared<ScrollPanGestureRecognizer>();
    pan->mDown = [this] {
        // Only motion that followed a drag is caught; an animation started by code runs on under a
        // resting finger until a drag begins.
        mCaught = isDecelerating();
        if (mCaught)
            stopMotion();
    };
    pan->mUp = [this] {
        // Caught and let go without a drag: a paged view still settles on a page.
        if (mCaught && !mDragging)
            endDrag({}, true);
        mCaught = false;
    };
    mPan = pan;
    mPan->addTarget(this, [this](GestureRecognizer& recognizer) { handlePan(recognizer); });
    addGestureRecognizer(mPan);
}

ScrollView::~ScrollView()
{
    // The window may still hold the recogniser for a touch under way.
    mPan->removeTarget(this);
    // The cast holds because the constructor stores this type in mPan and nothing replaces it. The
    // callbacks and the timer capture this, so they must go before the view does.
    auto& pan = static_cast<ScrollPanGestureRecognizer&>(*mPan);
    pan.mDown = nullptr;
    pan.mUp = nullptr;
    stopMotion();
}

void ScrollView::setContentOffset(const Point& offset, bool animated)
{
    const Point current = getContentOffset();
    if (offset.x == current.x && offset.y == current.y) {
        // Setting the offset it has (a delegate keeping two views in step) leaves a motion alone.
        if (animated)
            stopMotion();
        return;
    }
    // Ends the old motion without scrollViewDidEndDecelerating; only finishMotion reports that.
    stopMotion();
    if (animated)
        startTransition(Motion::eAnimating, offset);
    else
        applyOffset(offset);
}

void ScrollView::setContentSize(const Size& size)
{
    mContentSize = {finiteOrZero(size.width), finiteOrZero(size.height)};
}

Point ScrollView::getMaximumContentOffset() const
{
    const Size& bounds = getBounds().size;
    return {std::max(0.0, mContentSize.width - bounds.width), std::max(0.0, mContentSize.height - bounds.height)};
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated)
{
    const Rect& bounds = getBounds();
    // Along one axis, with offset 0 and extent 100, a rectangle from 150 to 180 gives 80, which
    // puts its end at the far edge. One already in view keeps the offset.
    auto along = [](double offset, double extent, double start, double length) {
        if (length > extent || start < offset)
            return start;
        if (start + length > offset + extent)
            return start + length - extent;
        return offset;
    };
    const Point target{along(bounds.origin.x, bounds.size.width, rect.origin.x, rect.size.width),
                       along(bounds.origin.y, bounds.size.height, rect.origin.y, rect.size.height)};
    setContentOffset(clampToContent(target), animated);
}

bool ScrollView::isScrollEnabled() const
{
    return mPan->isEnabled();
}

void ScrollView::setScrollEnabled(bool enabled)
{
    mPan->setEnabled(enabled);
}

void ScrollView::handlePan(GestureRecognizer& recognizer)
{
    // Measured in the window: the view's own coordinates move with the content.
    Point translation = mPan->translationInView(nullptr);
    switch (recognizer.getState()) {
    case GestureRecognizer::State::eBegan: {
        stopMotion();
        // The catch has turned into a drag, whose own end calls endDrag; left set, the flag could
        // make mUp settle the view a second time.
        mCaught = false;
        mDragging = true;
        mDragStartOffset = getContentOffset();
        mLock = Lock::eNone;
        // The axis is chosen once, from the translation at the start: (20, 8) locks horizontally
        // as 20 ≥ 16, while (20, 12) reaches the ratio on neither axis and stays free.
        if (mDirectionalLockEnabled) {
            if (std::abs(translation.x) >= kLockRatio * std::abs(translation.y))
                mLock = Lock::eHorizontal;
            else if (std::abs(translation.y) >= kLockRatio * std::abs(translation.x))
                mLock = Lock::eVertical;
        }
        if (mDelegate)
            mDelegate->scrollViewWillBeginDragging(*this);
        [[fallthrough]];
    }
    case GestureRecognizer::State::eChanged:
        if (!mDragging)
            return;
        if (mLock == Lock::eVertical)
            translation.x = 0.0;
        if (mLock == Lock::eHorizontal)
            translation.y = 0.0;
        // Worked out from the drag's start, not from the last event, so a finger that went 50
        // points past an edge must come back those 50 before the content follows.
        applyOffset(clampToContent({mDragStartOffset.x - translation.x, mDragStartOffset.y - translation.y}));
        return;
    case GestureRecognizer::State::eEnded:
    case GestureRecognizer::State::eCancelled: {
        if (!mDragging)
            return;
        mDragging = false;
        const Point velocity = mPan->velocityInView(nullptr);
        // The content moves against the finger.
        endDrag({mLock == Lock::eVertical ? 0.0 : -velocity.x, mLock == Lock::eHorizontal ? 0.0 : -velocity.y},
                recognizer.getState() == GestureRecognizer::State::eCancelled);
        return;
    }
    default:
        return;
    }
}

void ScrollView::endDrag(const Point& velocity, bool cancelled)
{
    const Point current = getContentOffset();
    if (mPagingEnabled) {
        const Point target = pageTarget(cancelled ? Point{} : velocity);
        // Already on the page, no motion starts, and so the delegate hears no end of one.
        if (target.x != current.x || target.y != current.y)
            startTransition(Motion::eSettling, target);
        return;
    }
    if (cancelled || std::hypot(velocity.x, velocity.y) < scMinimumSpeed)
        return;
    mVelocity = velocity;
    mMotion = Motion::eDecelerating;
    mLastTick = RunLoop::now();
    startMotionTimer();
}

void ScrollView::applyOffset(const Point& offset)
{
    Rect bounds = getBounds();
    // An unchanged offset is not reported, which also ends the exchange when two delegates set
    // each other's views to the same offset.
    if (bounds.origin.x == offset.x && bounds.origin.y == offset.y)
        return;
    bounds.origin = offset;
    setBounds(bounds);
    if (mDelegate)
        mDelegate->scrollViewDidScroll(*this);
}

Point ScrollView::clampToContent(const Point& offset) const
{
    const Point maximum = getMaximumContentOffset();
    return {std::clamp(offset.x, 0.0, maximum.x), std::clamp(offset.y, 0.0, maximum.y)};
}

Point ScrollView::pageTarget(const Point& velocity) const
{
    const Size& page = getBounds().size;
    const Point current = getContentOffset();
    const Point maximum = getMaximumContentOffset();
    auto along = [](double offset, double pageLength, double contentLength, double maximumOffset, double speed) {
        // A page without length would be a division by zero below.
        if (pageLength <= 0.0)
            return std::clamp(offset, 0.0, maximumOffset);
        // The small tolerance keeps a rounding error in the division from adding an empty page.
        // Content of 800 with pages of 320 is 2.5 pages, so the last index is 2; its offset of 640
        // is then cut to the maximum, 480.
        const double lastPage = std::max(0.0, std::ceil(contentLength / pageLength - 1e-9) - 1.0);
        const double chosen = std::clamp(pageAlong(offset / pageLength, speed), 0.0, lastPage);
        return std::clamp(chosen * pageLength, 0.0, maximumOffset);
    };
    return {along(current.x, page.width, mContentSize.width, maximum.x, velocity.x),
            along(current.y, page.height, mContentSize.height, maximum.y, velocity.y)};
}

void ScrollView::startTransition(Motion motion, const Point& target)
{
    mMotion = motion;
    mFrom = getContentOffset();
    mTo = target;
    mMotionStart = RunLoop::now();
    startMotionTimer();
}

void ScrollView::startMotionTimer()
{
    // A timer already running serves the new motion too; a second one would overwrite the id and
    // could no longer be removed.
    if (mTimer)
        return;
    const auto frame =
        std::chrono::duration_cast<RunLoop::Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
    mTimer = RunLoop::main().addTimer(frame, [this] { tick(); });
}

void ScrollView::stopMotion()
{
    mMotion = Motion::eNone;
    if (mTimer) {
        RunLoop::main().removeTimer(mTimer);
        mTimer = 0;
    }
}

void ScrollView::tick()
{
    const RunLoop::Clock::time_point now = RunLoop::now();
    switch (mMotion) {
    case Motion::eAnimating:
    case Motion::eSettling: {
        // Progress comes from the clock, not from counting ticks, so a late tick skips ahead and
        // the last one lands on the target.
        const double t = std::min(1.0, seconds(now - mMotionStart) / scAnimationDuration);
        const double eased = t >= 1.0 ? 1.0 : scrollEaseInOut(t);
        applyOffset({mFrom.x + (mTo.x - mFrom.x) * eased, mFrom.y + (mTo.y - mFrom.y) * eased});
        // A delegate may have set another offset, which ended this motion.
        if (t >= 1.0 && (mMotion == Motion::eAnimating || mMotion == Motion::eSettling))
            finishMotion();
        return;
    }
    case Motion::eDecelerating: {
        const double elapsed = seconds(now - mLastTick);
        mLastTick = now;
        // A power of the elapsed time makes the decay independent of the frame rate. A step of
        // 16.7 ms keeps about 0.967, so 1000 points per second falls to 967 and the content covers
        // about 16.4 points.
        const double keep = std::pow(kDecelerationPerMillisecond, elapsed * 1000.0);
        // The distance covered while the speed decays over the step.
        const double travel =
            elapsed > 0.0 ? (1.0 - keep) / (-std::log(kDecelerationPerMillisecond) * 1000.0) : 0.0;
        const Point current = getContentOffset();
        const Point wanted{current.x + mVelocity.x * travel, current.y + mVelocity.y * travel};
        const Point reached = clampToContent(wanted);
        // An axis stopped by the edge loses its speed, while the other glides on.
        mVelocity = {reached.x == wanted.x ? mVelocity.x * keep : 0.0,
                     reached.y == wanted.y ? mVelocity.y * keep : 0.0};
        applyOffset(reached);
        if (mMotion == Motion::eDecelerating && std::hypot(mVelocity.x, mVelocity.y) < scMinimumSpeed)
            finishMotion();
        return;
    }
    case Motion::eNone:
        stopMotion();
        return;
    }
}

void ScrollView::finishMotion()
{
    // Read before stopMotion resets mMotion. The delegate is called last, so it sees the view at
    // rest and a motion it starts is left running.
    const bool afterDrag = mMotion == Motion::eDecelerating || mMotion == Motion::eSettling;
    stopMotion();
    if (afterDrag && mDelegate)
        mDelegate->scrollViewDidEndDecelerating(*this);
}

double scrollEaseInOut(double t)
{
    // Two parabolas that meet at 0.5: 0.25 gives 0.125 and 0.75 gives 0.875.
    return t < 0.5 ? 2.0 * t * t : 1.0 - std::pow(-2.0 * t + 2.0, 2.0) / 2.0;
}

} // namespace platform
