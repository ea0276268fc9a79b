/*
 * Keeps the mode the screen is drawn in and turns it, on a device report or by stepping through
 * the list. deviceOrientation filters the reports and picks an index, then leaves the turn to
 * nextOrientation, which changes the mode, times the transition and calls the listener.
 * takeTransitionFrame then tells, frame by frame, whether that transition still runs.
 */
#include "application/QxScreenOrientation.h"

#include "threads/QxThreadRole.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace QxEngine {

bool QxScreenOrientation::msLastLandscape = false;
bool QxScreenOrientation::msLastSide = false;
double QxScreenOrientation::msLastChange = 0.0;

QxScreenOrientation::QxScreenOrientation(std::function<double()> frameClock, std::function<void()> turned)
    : mFrameClock(std::move(frameClock)), mTurned(std::move(turned))
{}

void QxScreenOrientation::setSize(unsigned width, unsigned height)
{
    mScreen.set(mScreen.mOrientation, width, height);
}

void QxScreenOrientation::setDefaultModes()
{
    static const int modes[4] = {0, 2, 0, 4};
    std::copy(std::begin(modes), std::end(modes), mModes);
    mModeCount = 4;
}

void QxScreenOrientation::deviceOrientation(bool landscape, bool side)
{
    QX_ASSERT_MAIN_THREAD();
    const double now = mFrameClock();
    // A last change later than now was timed by an engine clock that has been restarted since.
    const bool recent = now >= msLastChange && now - msLastChange <= 0.5;
    if ((landscape == msLastLandscape && side == msLastSide) || recent)
        return;
    // nextOrientation steps one further.
    mIndex = landscape ? 2 * int(!side) : 1 + 2 * int(msLastSide);
    // With the default list, landscape with side set goes from index 0 to 1 (mode 2), without it
    // from 2 to 3 (mode 4). Portrait goes from 1 to 2 or from 3 round to 0, both mode 0.
    nextOrientation();
    msLastLandscape = landscape;
    msLastSide = side;
    msLastChange = now;
}

void QxScreenOrientation::nextOrientation()
{
    QX_ASSERT_MAIN_THREAD();
    if (mModeCount <= 0)
        return;
    mIndex = (mIndex + 1) % mModeCount;
    mScreen.set(unsigned(mModes[mIndex]), mScreen.mWidth, mScreen.mHeight);
    const double now = mFrameClock();
    const double left = std::max(0.0, mTransitionEnd - now);
    // With a duration of 1 s, a turn at 10.0 ends at 11.0; another at 10.3 finds 0.7 s left and
    // ends at 10.6.
    mTransitionEnd = now + mTransitionDuration - left;
    mSettled = false;
    if (mTurned)
        mTurned();
}

void QxScreenOrientation::setOrientationIndex(int index)
{
    QX_ASSERT_MAIN_THREAD();
    if (index < 0 || index >= 4)
        return;
    mIndex = index;
    mScreen.set(unsigned(mModes[index]), mScreen.mWidth, mScreen.mHeight);
}

void QxScreenOrientation::mapTouchPoint(float& x, float& y, float width, float height) const
{
    if (!mScreen.mIsRotated)
        return;
    // Copies are needed because x is overwritten before y is computed from it.
    const float inX = x;
    const float inY = y;
    if (mScreen.mIsLandscapeLeftOrRight) {
        x = inY;
        y = width - inX;
    } else {
        x = height - inY;
        y = inX;
    }
}

bool QxScreenOrientation::takeTransitionFrame()
{
    if (mSettled)
        return false;
    mSettled = mFrameClock() >= mTransitionEnd;
    return true;
}

} // namespace QxEngine
