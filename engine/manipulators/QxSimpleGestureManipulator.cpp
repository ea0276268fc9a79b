/*
 * Turns tracked finger motion into drag, pinch and tap calls on a listener. handleEvent gives the
 * event to the base's trackTouches, which calls back into the move and tap methods here. Drag and
 * pinch calls carry a state worked out from the finger count, the event and the touch event before
 * it, while mPinching remembers between events whether a pinch is open.
 */
#include "manipulators/QxSimpleGestureManipulator.h"

#include "camera/QxInputEvent.h"
#include "manipulators/QxISimpleGestureManipulatorListener.h"

#include <cmath>

namespace {

// Below this squared motion (normalised coordinates) a finger counts as still: its direction is noise.
constexpr float mscStillMotion = 3e-6f;

// A motion in normalised window coordinates as pixels of the event's window, upward positive.
QxVec2f toPixels(const QxVec2f& motion, const QxInputEvent* event)
{
    const QxScreenTransform& window = event->mWindowState;
    // A motion of (0.1, 0.2) in a window of 1000 by 500 pixels becomes (100, -100).
    return QxVec2f(motion[0] * float(window.mWidth), -motion[1] * float(window.mHeight));
}

using Listener = QxEngine::QxRefPtr<QxApplication::QxISimpleGestureManipulatorListener>;

} // namespace

QxSimpleGestureManipulator::QxSimpleGestureManipulator(QxApplication::QxIApplication* application)
    : QxManipulator(application)
{}

QxSimpleGestureManipulator::~QxSimpleGestureManipulator() = default;

void QxSimpleGestureManipulator::setListener(
    const QxEngine::QxRefPtr<QxApplication::QxISimpleGestureManipulatorListener>& listener)
{
    mListener = listener;
}

void QxSimpleGestureManipulator::configure(QxEngine::QxSceneHost*) {}

bool QxSimpleGestureManipulator::handleEvent(QxInputEvent* event)
{
    return trackTouches(event);
}

void QxSimpleGestureManipulator::deactivate()
{
    resetTouches();
    // Cleared without a listener call, so that the next pinch opens with a begin instead of
    // continuing this one.
    mPinching = false;
}

int QxSimpleGestureManipulator::getGestureState(const QxInputEvent* event, size_t fingers) const
{
    // A press only adds a finger; the event after it begins the gesture, hence the look at the
    // previous touch event. A release with a matching count also answers 0, and a count that
    // differs answers 2 whatever the event.
    const bool matches = mTrackedTouches.size() == fingers;
    const QxInputEvent* before = event->mPreviousTouchEvent.get();
    if (before && before->mType == QxInputEvent::eTouchPointPress && matches)
        return 0;
    switch (event->mType) {
    case QxInputEvent::eTouchPointMove:
        return matches ? 1 : 2;
    case QxInputEvent::eTouchPointRelease:
        return matches ? 0 : 2;
    default:
        return 2;
    }
}

void QxSimpleGestureManipulator::onSingleTouchMove(const QxVec2f& current, const QxVec2f& previous,
                                                   QxInputEvent* event)
{
    // Held for the call: a listener may replace itself while it hears a gesture.
    const Listener listener = mListener;
    if (!listener || !event)
        return;
    const QxVec2f motion = toPixels(current - previous, event);
    listener->onDragGesture(getGestureState(event, 1), 1, motion[0], motion[1]);
}

void QxSimpleGestureManipulator::onMultiTouchMove(const QxVec2f current[2], const QxVec2f previous[2],
                                                  QxInputEvent* event)
{
    // Up to two calls follow, so a listener that replaces itself during the pinch call must still
    // exist for the drag call.
    const Listener listener = mListener;
    if (!listener || !event)
        return;
    const QxVec2f d0 = current[0] - previous[0];
    const QxVec2f d1 = current[1] - previous[1];
    // Still fingers keep the last decision, so a pinch that pauses is not reported as ended.
    bool opposite = mPinching;
    // A negative dot product means directions more than 90 degrees apart: (0.01, 0) and (-0.01, 0)
    // give -1, a pinch.
    if (d0.lengthSquared() > mscStillMotion && d1.lengthSquared() > mscStillMotion)
        opposite = d0.normalized().dot(d1.normalized()) < 0.0f;
    const QxVec2f m0 = toPixels(d0, event);
    const QxVec2f m1 = toPixels(d1, event);
    const int state = getGestureState(event, 2);

    if (opposite || mPinching) {
        const float spread = toPixels(current[0] - current[1], event).length();
        const QxInputEvent* before = event->mPreviousTouchEvent.get();
        const double elapsed = before ? event->mTime - before->mTime : 0.0;
        // Two events stamped at the same time (or out of order) give no speed rather than an infinite one.
        float speed = 0.0f;
        // Both fingers' paths are added: 10 pixels each within 0.02 s give 20 / 0.02 * 0.001 = 1
        // pixel per millisecond.
        if (elapsed > 0.0 && std::isfinite(elapsed))
            speed = float((m0.length() + m1.length()) / elapsed * 0.001);
        if (opposite && ((!mPinching && state == 1) || state == 0)) {
            listener->onPinchGesture(0, spread, 0.0f);
            mPinching = true;
        } else if (opposite) {
            listener->onPinchGesture(state, spread, speed);
            mPinching = state != 2;
        } else {
            // The fingers now move the same way: the pinch ends even though they are still down,
            // and the drag below goes on.
            listener->onPinchGesture(2, spread, speed);
            mPinching = false;
        }
    }
    // Sent during a pinch too; motions of (30, 0) and (-10, 0) report (10, 0).
    listener->onDragGesture(state, 2, (m0[0] + m1[0]) / 2.0f, (m0[1] + m1[1]) / 2.0f);
}

void QxSimpleGestureManipulator::onTap(QxInputEvent*, const QxVec2f& point)
{
    const Listener listener = mListener;
    if (listener)
        listener->onTapGesture(point[0], point[1]);
}

void QxSimpleGestureManipulator::onDoubleTap(QxInputEvent*, const QxVec2f& point)
{
    const Listener listener = mListener;
    if (listener)
        listener->onDoubleTapGesture(point[0], point[1]);
}
