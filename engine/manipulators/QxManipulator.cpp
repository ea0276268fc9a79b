/*
 * Turns touch events into gesture callbacks and runs camera modifiers over a pose. handleEvent()
 * reports begins and ends from the finger count before the event, then trackTouches() updates the
 * tracked fingers and makes the move calls from their old and new positions. Camera changes go
 * between beginPose(), which copies the camera into mPose, and commitPose(), which writes back
 * what changed. The bounding box functions convert between positions and scene coordinates around
 * two hooks that hold no box by default.
 */
#include "manipulators/QxManipulator.h"

#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "application/QxIEngineContext.h"
#include "application/loading/QxConfig.h"
#include "camera/QxCamera2.h"
#include "camera/QxInputEvent.h"
#include "foundation/QxMatrix.h"
#include "foundation/QxPosition.h"
#include "foundation/QxPositionToolbox.h"
#include "hosts/QxSceneHost.h"
#include "manipulators/QxISimpleGestureManipulatorListener.h"
#include "scene/QxICamera.h"
#include "scene/QxIViewPoint.h"
#include "xml/QxXmlNode.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool isFinite(const QxVec3f& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

QxVec3f column(const QxMatrix4f& m, int c)
{
    return QxVec3f(m(0, c), m(1, c), m(2, c));
}

} // namespace

QxManipulator::QxManipulator(QxApplication::QxIApplication* application) : mApplication(application) {}

QxManipulator::~QxManipulator() = default;

// min and max are written only on success, so the caller's values survive a false answer.
bool QxManipulator::getBoundingBox(QxEngine::QxPosition& min, QxEngine::QxPosition& max)
{
    QxVec3f low, high;
    if (!getSceneBoundingBox(low, high))
        return false;
    QxEngine::QxIEngine* engine = mApplication ? mApplication->getEngine() : nullptr;
    const QxEngine::QxPositionToolbox* toolbox = engine ? engine->getPositionToolbox() : nullptr;
    if (!toolbox)
        return false;
    const QxEngine::QxConstRefPtr<QxEngine::QxSRS> scene = toolbox->getSceneSRS();
    min = QxEngine::QxPosition(low[0], low[1], low[2], scene);
    max = QxEngine::QxPosition(high[0], high[1], high[2], scene);
    return true;
}

bool QxManipulator::setBoundingBox(const QxEngine::QxPosition& min, const QxEngine::QxPosition& max)
{
    QxEngine::QxIEngine* engine = mApplication ? mApplication->getEngine() : nullptr;
    const QxEngine::QxPositionToolbox* toolbox = engine ? engine->getPositionToolbox() : nullptr;
    if (!toolbox)
        return false;
    // Works on copies, so the caller's corners keep their own reference system; narrowing to float
    // comes last, in scene coordinates.
    QxEngine::QxPosition low = min, high = max;
    toolbox->geoConvert(low, toolbox->getSceneSRS());
    toolbox->geoConvert(high, toolbox->getSceneSRS());
    return setSceneBoundingBox(
        QxVec3f(float(low.mXOrLongitude), float(low.mYOrLatitude), float(low.mZOrAltitude)),
        QxVec3f(float(high.mXOrLongitude), float(high.mYOrLatitude), float(high.mZOrAltitude)));
}

bool QxManipulator::setBoundingBoxFromPositions(const std::vector<QxEngine::QxPosition>& positions,
                                                bool fitTopToView)
{
    QxEngine::QxPosition min, max;
    // The && keeps unset corners from reaching setBoundingBox() when no box could be made.
    return boxAroundPositions(positions, fitTopToView, min, max) && setBoundingBox(min, max);
}

void QxManipulator::replaceCamera() const
{
    QxEngine::QxIEngine* engine = mApplication ? mApplication->getEngine() : nullptr;
    // Sets the position just read, so that the setter runs with the current value; without an
    // engine or a layout manager nothing happens.
    if (QxEngine::QxICamera* layout = engine ? engine->getLayoutManager() : nullptr)
        layout->setPosition(layout->getPosition());
}

bool QxManipulator::findSettings(const QxConfig& config, const QxXmlNode& root, const std::string& path,
                                 QxXmlNode& element)
{
    // The selected dataset is searched first, so its settings take precedence over those under the
    // root. Within either, the first match wins, and element stays untouched when neither has one.
    for (const QxXmlNode* base : {&config.getSelectedDataset().mNode, &root}) {
        QxXmlNode found = base->select(path);
        if (found.hasNext()) {
            found.next();
            element = found;
            return true;
        }
    }
    return false;
}

bool QxManipulator::boxAroundPositions(const std::vector<QxEngine::QxPosition>& positions, bool fitTopToView,
                                       QxEngine::QxPosition& min, QxEngine::QxPosition& max) const
{
    QxEngine::QxIEngine* engine = mApplication ? mApplication->getEngine() : nullptr;
    const QxEngine::QxPositionToolbox* toolbox = engine ? engine->getPositionToolbox() : nullptr;
    // No positions give no box: the corners would stay infinite and inverted, and a guard would put the
    // camera at a point that is not a number.
    if (!toolbox || positions.empty())
        return false;
    const float infinity = std::numeric_limits<float>::infinity();
    // The inverted infinities let the first position set both corners, which is why the two tests
    // in the loop are separate and not joined by an else.
    QxVec3f low(infinity, infinity, infinity), high(-infinity, -infinity, -infinity);
    const QxEngine::QxConstRefPtr<QxEngine::QxSRS> scene = toolbox->getSceneSRS();
    for (const QxEngine::QxPosition& position : positions) {
        QxEngine::QxPosition converted = position;
        toolbox->convert(converted, scene);
        const float p[3] = {float(converted.mXOrLongitude), float(converted.mYOrLatitude),
                            float(converted.mZOrAltitude)};
        for (int i = 0; i < 3; ++i) {
            if (p[i] < low[i])
                low[i] = p[i];
            // With fitTopToView the top stays at minus infinity in this loop and is replaced by a
            // viewing height below.
            if (p[i] > high[i] && (i < 2 || !fitTopToView))
                high[i] = p[i];
        }
    }
    if (fitTopToView) {
        // engine needs no test here: the toolbox came from it, and a null toolbox has already
        // returned.
        QxEngine::QxICamera* layout = engine->getLayoutManager();
        if (!layout)
            return false;
        const double heading = layout->getHeading(), pitch = layout->getPitch();
        QxEngine::QxIViewPoint ahead, beside;
        layout->computeBaseViewpoint(positions, 0, 0, 0, 0, pitch, heading, ahead);
        layout->computeBaseViewpoint(positions, 0, 0, 0, 0, pitch, heading + 90.0, beside);
        // The greater altitude of two views a quarter turn apart leaves room for both: 800 at
        // heading 30 and 1200 at heading 120 give a top of 1200.
        high[2] = float(std::max(ahead.mPosition.mZOrAltitude, beside.mPosition.mZOrAltitude));
    }
    // A NaN coordinate fails both comparisons in the loop and is skipped; if that leaves an axis
    // without a usable value, its infinity is caught here.
    if (!isFinite(low) || !isFinite(high))
        return false;
    min = QxEngine::QxPosition(low[0], low[1], low[2], scene);
    max = QxEngine::QxPosition(high[0], high[1], high[2], scene);
    return true;
}

void QxManipulator::setListener(const QxEngine::QxRefPtr<QxApplication::QxISimpleGestureManipulatorListener>&) {}

void QxManipulator::setMinimumDistance(double) {}

void QxManipulator::setMaximumDistance(double) {}

void QxManipulator::setOption(bool) {}

// The base class has no box, so getBoundingBox() fails until a subclass supplies one.
bool QxManipulator::getSceneBoundingBox(QxVec3f&, QxVec3f&) const
{
    return false;
}

bool QxManipulator::setSceneBoundingBox(const QxVec3f&, const QxVec3f&)
{
    return false;
}

void QxManipulator::onSingleTouchMove(const QxVec2f&, const QxVec2f&, QxInputEvent*) {}

void QxManipulator::onMultiTouchMove(const QxVec2f[2], const QxVec2f[2], QxInputEvent*) {}

void QxManipulator::onTap(QxInputEvent*, const QxVec2f&) {}

void QxManipulator::onDoubleTap(QxInputEvent*, const QxVec2f&) {}

void QxManipulator::resetTouches()
{
    // Suppression goes with the fingers, so the next press starts afresh.
    mTrackedTouches.clear();
    mTouchSuppressed = false;
}

QxEngine::QxSceneHost* QxManipulator::getViewer() const
{
    QxEngine::QxIEngineContext* context = mApplication ? mApplication->getEngineContext() : nullptr;
    return context ? context->getViewer() : nullptr;
}

QxCamera2* QxManipulator::getCamera() const
{
    QxEngine::QxSceneHost* viewer = getViewer();
    return viewer ? viewer->getCamera() : nullptr;
}

bool QxManipulator::handleEvent(QxInputEvent* event)
{
    if (!event)
        return false;
    // Taken before trackTouches() changes the list, so it counts the fingers before this event: at
    // a press, 0 means the first finger is arriving and 1 the second.
    const size_t count = mTrackedTouches.size();
    switch (event->mType) {
    case QxInputEvent::eTouchPointPress:
        if (count == 0)
            onSingleTouchBegin();
        // The second finger begins a multi-touch gesture without a single-touch end, so an
        // override may see both begins in a row.
        if (count == 1)
            onMultiTouchBegin();
        break;
    case QxInputEvent::eTouchPointRelease:
        // The last finger left of a pinch also ends here when it lifts, although its moves were
        // suppressed.
        if (count == 1)
            onSingleTouchEnd();
        if (count >= 2) {
            onMultiTouchEnd();
            // Two or more fingers stay down: a new multi-finger gesture starts with them.
            if (count >= 3)
                onMultiTouchBegin();
        }
        break;
    case QxInputEvent::eTouchCancel:
        if (count == 1)
            onSingleTouchEnd();
        if (count >= 2)
            onMultiTouchEnd();
        break;
    case QxInputEvent::eTouchPointMove:
        break;
    // The double tap is delivered and the event consumed, yet the answer is false, unlike for the
    // touch events.
    case QxInputEvent::eSynthDoubleClick:
        trackTouches(event);
        event->setConsumed();
        return false;
    default:
        return false;
    }
    // The result is dropped on purpose of the contract here: a touch event counts as handled
    // whether or not it led to a gesture call.
    trackTouches(event);
    event->setConsumed();
    return true;
}

int QxManipulator::findNearestTouch(const std::vector<QxVec2f>& points, const QxVec2f& point)
{
    int nearest = -1;
    // The start value doubles as the limit: a finger at a distance of 2 or more does not match,
    // and -1 is returned when none is closer. On a tie the higher index wins, as the scan runs
    // from the back with a strict comparison.
    float best = 2.0f;
    for (int i = static_cast<int>(points.size()) - 1; i >= 0; --i) {
        const float distance = (points[size_t(i)] - point).length();
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

namespace {

// Forgets the tracked fingers nearest to the released points.
void releaseTouches(std::vector<QxVec2f>& tracked, const std::vector<QxVec2f>& points)
{
    // Indices are gathered before anything is removed, since they refer to the list as it stands
    // now.
    std::vector<int> released;
    for (const QxVec2f& point : points) {
        const int index = QxManipulator::findNearestTouch(tracked, point);
        if (index != -1)
            released.push_back(index);
    }
    // Two release points may be nearest the same finger; removing it twice would write past the end.
    std::sort(released.begin(), released.end());
    released.erase(std::unique(released.begin(), released.end()), released.end());
    // Highest index first, so the last finger copied into a freed slot is never one still to be
    // removed. Releasing 0 and 2 of fingers 0, 1, 2, 3 leaves 0, 1, 3 and then 3, 1; the order of
    // the rest can change.
    for (auto index = released.rbegin(); index != released.rend(); ++index) {
        tracked[size_t(*index)] = tracked.back();
        tracked.pop_back();
    }
}

// Moves each tracked finger nearest to a moved point there.
void moveTouches(std::vector<QxVec2f>& tracked, const std::vector<QxVec2f>& points)
{
    // Points are matched against the old positions and written to a copy; otherwise a finger
    // already moved could be matched again by the next point.
    std::vector<QxVec2f> moved = tracked;
    for (const QxVec2f& point : points) {
        const int index = QxManipulator::findNearestTouch(tracked, point);
        if (index != -1)
            moved[size_t(index)] = point;
    }
    tracked = moved;
}

} // namespace

bool QxManipulator::trackTouches(QxInputEvent* event)
{
    if (!event)
        return false;
    const std::vector<QxVec2f> previous = mTrackedTouches;
    // True means the event is dealt with; false lets a release, move or cancel go on to the
    // gesture calls.
    if (updateTrackedTouches(event, previous))
        return true;
    // After a multi-finger release this holds as long as a finger stays down: moves still update
    // the tracked positions but make no call.
    if (mTouchSuppressed && !mTrackedTouches.empty())
        return true;
    return makeGestureCall(event, previous);
}

bool QxManipulator::updateTrackedTouches(QxInputEvent* event, const std::vector<QxVec2f>& previous)
{
    std::vector<QxVec2f>& points = event->getTouchPoints();
    switch (event->mType) {
    case QxInputEvent::eTouchPointPress:
        mTrackedTouches.insert(mTrackedTouches.end(), points.begin(), points.end());
        // Only a press with no finger down before it lifts the suppression; a finger added to the
        // rest of a pinch does not.
        if (mTouchSuppressed && previous.empty())
            mTouchSuppressed = false;
        return true;
    case QxInputEvent::eTouchPointRelease:
        releaseTouches(mTrackedTouches, points);
        return false;
    case QxInputEvent::eTouchPointMove:
        // More points than tracked fingers shows fingers that no press reported. The list is
        // replaced and the event itself retyped as a press, which the caller will see, and no move
        // call is made from positions that do not pair up.
        if (points.size() > previous.size()) {
            mTrackedTouches = points;
            event->mType = QxInputEvent::eTouchPointPress;
            return true;
        }
        moveTouches(mTrackedTouches, points);
        return false;
    case QxInputEvent::eSynthClick:
        if (!points.empty())
            onTap(event, points[0]);
        return true;
    case QxInputEvent::eSynthDoubleClick:
        if (!points.empty())
            onDoubleTap(event, points[0]);
        // With the fingers forgotten, a release that follows finds a count of 0 and calls no
        // gesture end.
        resetTouches();
        return true;
    case QxInputEvent::eTouchCancel:
        // Suppression may stay set here; the next press finds no earlier fingers and lifts it.
        mTrackedTouches.clear();
        return false;
    default:
        return false;
    }
}

bool QxManipulator::makeGestureCall(QxInputEvent* event, const std::vector<QxVec2f>& previous)
{
    const std::vector<QxVec2f>& points = event->getTouchPoints();
    const QxInputEvent* before = event->mPreviousTouchEvent.get();
    const bool beforeHasPoint = before && !before->getTouchPoints().empty();
    switch (event->mType) {
    case QxInputEvent::eTouchPointMove:
        if (points.size() == 1 && before && before->getTouchPoints().size() == 1 && mTrackedTouches.size() == 1 &&
            previous.size() == 1) {
            // After a release, the earlier event's point belongs to the finger that lifted, so
            // measuring from it would make the camera jump; the tracked position of the remaining
            // finger is used instead.
            const QxVec2f reference =
                before->mType == QxInputEvent::eTouchPointRelease ? previous[0] : before->getTouchPoints()[0];
            onSingleTouchMove(points[0], reference, event);
            return true;
        }
        if (mTrackedTouches.size() >= 2 && previous.size() >= 2) {
            // Taken from the tracked list because the event may carry just the finger that moved.
            // moveTouches() keeps the order, so equal indices in both pairs are the same finger; a
            // third finger has no influence.
            const QxVec2f current[2] = {mTrackedTouches[0], mTrackedTouches[1]};
            const QxVec2f earlier[2] = {previous[0], previous[1]};
            onMultiTouchMove(current, earlier, event);
            return true;
        }
        return false;
    case QxInputEvent::eTouchPointRelease:
        if (previous.size() == 1) {
            // The lift may lie beyond the last move, so the remaining distance is delivered as one
            // final move.
            if (beforeHasPoint && before->mType == QxInputEvent::eTouchPointMove && !points.empty()) {
                onSingleTouchMove(points[0], before->getTouchPoints()[0], event);
                return true;
            }
            return false;
        }
        if (previous.size() >= 2) {
            // The fingers left of a pinch or a turn no longer drive a single-finger move.
            mTouchSuppressed = true;
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool QxManipulator::beginPose()
{
    // Cleared before the camera is looked up, so that even a failed begin leaves no modifiers of
    // an earlier event behind.
    mModifiers.clear();
    QxCamera2* camera = getCamera();
    if (!camera)
        return false;
    mPose.mPosition = camera->getPosition();
    mPose.mOrientation = camera->getOrientation();
    // Modifiers raise these flags, and commitPose() writes only the flagged parts; a flag left
    // from the last event would write an unchanged value.
    mPose.mPositionChanged = false;
    mPose.mOrientationChanged = false;
    return true;
}

bool QxManipulator::commitPose()
{
    if (!mModifiers.apply(mPose))
        return false;
    QxCamera2* camera = getCamera();
    if (!camera)
        return false;
    bool written = false;
    // Position and orientation are checked separately, so a value that is not finite is dropped
    // while the other can still be written.
    if (mPose.mPositionChanged && isFinite(mPose.mPosition)) {
        camera->setPosition(mPose.mPosition);
        written = true;
    }
    if (mPose.mOrientationChanged) {
        const QxMatrix4f rotation(mPose.mOrientation);
        // Column 1 is the view direction and column 2 is up. Their cross product in this order
        // gives right: for the identity, (0, 1, 0) x (0, 0, 1) = (1, 0, 0).
        const QxVec3f direction = column(rotation, 1);
        const QxVec3f up = column(rotation, 2);
        const QxVec3f right = direction.cross(up);
        if (isFinite(direction) && isFinite(up) && isFinite(right)) {
            camera->setOrientation(direction, up, right);
            written = true;
        }
    }
    return written;
}
