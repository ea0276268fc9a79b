/*
 * Scales touch points into the 0-to-1 range in place on the event, so later readers of that event
 * see the new values and a second pass would scale them again.
 */
#include "view/QxTouchNormalizer.h"

#include "camera/QxInputEvent.h"

#include <algorithm>

bool QxTouchNormalizer::handleEvent(QxInputEvent* event)
{
    if (!event ||
        (event->mType != QxInputEvent::eTouchPointPress && event->mType != QxInputEvent::eTouchPointRelease &&
         event->mType != QxInputEvent::eTouchPointMove))
        return false;
    const QxScreenTransform& window = event->mWindowState;
    const float width = float(window.mWidth);
    const float height = float(window.mHeight);
    for (QxVector<2, float>& point : event->getTouchPoints()) {
        // An empty window maps every point to its origin rather than dividing by zero.
        float x = width > 0.0f ? std::clamp(point[0], 0.0f, width) / width : 0.0f;
        float y = height > 0.0f ? std::clamp(point[1], 0.0f, height) / height : 0.0f;
        // The turn works on the scaled values: (0.25, 0.1) becomes (0.1, 0.75) here and (0.9,
        // 0.25) in the branch below.
        if (window.mOrientation == 2 || window.mOrientation == 3) {
            const float turnedX = y;
            y = 1.0f - x;
            x = turnedX;
        } else if (window.mOrientation == 4 || window.mOrientation == 5) {
            const float turnedX = 1.0f - y;
            y = x;
            x = turnedX;
        }
        point[0] = x;
        point[1] = y;
    }
    // Cut before the new link is made: otherwise each event would hold its predecessor and the
    // chain would grow with each touch.
    if (mLastTouchEvent)
        mLastTouchEvent->mPreviousTouchEvent = nullptr;
    event->mPreviousTouchEvent = mLastTouchEvent;
    mLastTouchEvent = event;
    return true;
}
