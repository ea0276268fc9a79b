#pragma once

#include "camera/QxCameraPose.h"
#include "camera/QxIEventHandler.h"
#include "foundation/QxReferenced.h"
#include "foundation/QxVector.h"
#include "manipulators/QxCameraModifierList.h"

#include <string>
#include <vector>

class QxCamera2;
class QxConfig;
class QxInputEvent;
class QxXmlNode;

namespace QxApplication {
class QxIApplication;
class QxISimpleGestureManipulatorListener;
} // namespace QxApplication

namespace QxEngine {
class QxPosition;
class QxSceneHost;
} // namespace QxEngine

// A camera manipulator: it turns input events into camera moves. Exactly one is current at a time; the
// manipulator set hands it every event, calls activate() when it becomes current and deactivate() when
// another replaces it. activate() is also how a manipulator is told to take the camera's current pose as
// its own after someone else moved the camera.
//
// The base tracks the fingers (normalised window coordinates, in the order they went down) and turns
// touch events into gesture calls: single- and multi-finger moves, taps, double taps, and the begin and end
// of single- and multi-finger touches. When a multi-finger gesture loses a finger while others stay down,
// gesture calls are suppressed until every finger is up, so the remaining finger of a pinch does not pan.
//
// A manipulator never writes the camera halfway through an event: it starts the pose from the camera
// (beginPose), appends its modifiers (its motion first, its guards last), and commitPose() applies the list
// once and writes the camera only when the list reports a change. Main thread only.
class QxManipulator : public QxIEventHandler
{
public:
    // The application is not owned; without one the manipulator reaches no camera.
    explicit QxManipulator(QxApplication::QxIApplication* application = nullptr);
    ~QxManipulator() override;

    virtual std::string getName() const = 0;

    // The box of getSceneBoundingBox as positions in the scene's spatial reference system; false, and the
    // positions untouched, without a box or a position toolbox.
    virtual bool getBoundingBox(QxEngine::QxPosition& min, QxEngine::QxPosition& max);
    // Converts the corners into the scene's spatial reference system and calls setSceneBoundingBox.
    virtual bool setBoundingBox(const QxEngine::QxPosition& min, const QxEngine::QxPosition& max);
    // A box around the positions (boxAroundPositions), set with setBoundingBox; with fitTopToView its top is
    // the height from which all of them are seen. False when the manipulator keeps no box, and for an empty
    // list (which gives no box).
    virtual bool setBoundingBoxFromPositions(const std::vector<QxEngine::QxPosition>& positions,
                                             bool fitTopToView);
    virtual void
    setListener(const QxEngine::QxRefPtr<QxApplication::QxISimpleGestureManipulatorListener>& listener);
    virtual void reservedOperation() {}
    virtual void setMinimumDistance(double distance);
    virtual void setMaximumDistance(double distance);
    virtual void setOption(bool option);
    // Reads the manipulator's settings from the viewer's configuration; called whenever a dataset has been
    // set up.
    virtual void configure(QxEngine::QxSceneHost* viewer) = 0;
    // Touch events update the tracked fingers and are consumed (true); a double click is consumed but
    // answered false; every other event is left alone (false, not consumed) for the other handlers.
    bool handleEvent(QxInputEvent* event) override;
    virtual void deactivate() {}
    virtual void activate() {}

    // The viewer's camera; null without an application, an engine context or a viewer.
    QxCamera2* getCamera() const;

    // Whether the manipulator keeps the camera inside a box of the scene; the box's z range is the
    // altitude range it allows.
    virtual bool hasBoundingBox() const { return false; }
    // Scene coordinates; false, and the corners untouched, without a box.
    virtual bool getSceneBoundingBox(QxVec3f& min, QxVec3f& max) const;
    virtual bool setSceneBoundingBox(const QxVec3f& min, const QxVec3f& max);

    // Gesture calls made by trackTouches. Points are normalised window coordinates; a multi-finger move
    // gets the first two tracked fingers now and before the event. onTap and onDoubleTap get the event's
    // first touch point.
    virtual void onSingleTouchMove(const QxVec2f& current, const QxVec2f& previous, QxInputEvent* event);
    virtual void onMultiTouchMove(const QxVec2f current[2], const QxVec2f previous[2], QxInputEvent* event);
    virtual void onTap(QxInputEvent* event, const QxVec2f& point);
    virtual void onDoubleTap(QxInputEvent* event, const QxVec2f& point);
    // Forgets every tracked finger and lifts the suppression.
    virtual void resetTouches();
    virtual void onSingleTouchBegin() {}
    virtual void onSingleTouchEnd() {}
    virtual void onMultiTouchBegin() {}
    virtual void onMultiTouchEnd() {}

    // Updates the tracked fingers from a touch event and makes the gesture call it implies; true when the
    // event was a touch the manipulator followed. A move that carries more points than are tracked becomes
    // a press (its type is changed for the handlers after this one).
    bool trackTouches(QxInputEvent* event);
    // Index of the listed point nearest to `point` and closer than 2 (every pair of normalised points is);
    // of equal distances the higher index wins; -1 for an empty list.
    static int findNearestTouch(const std::vector<QxVec2f>& points, const QxVec2f& point);

    const std::vector<QxVec2f>& getTrackedTouches() const { return mTrackedTouches; }
    bool isTouchSuppressed() const { return mTouchSuppressed; }
    QxApplication::QxIApplication* getApplication() const { return mApplication; }

protected:
    // The corners of the box around the positions, in the scene's spatial reference system, for the
    // manipulators that keep a box: with fitTopToView the top is the higher of the viewpoints framing them
    // from the current heading and from a quarter turn beside it. False for an empty list, without a
    // position toolbox (or, fitting the top, a camera interface), or when a corner is not finite.
    bool boxAroundPositions(const std::vector<QxEngine::QxPosition>& positions, bool fitTopToView,
                            QxEngine::QxPosition& min, QxEngine::QxPosition& max) const;

    // Has the camera interface place the camera again where it is, so that a box just set holds it at once.
    void replaceCamera() const;
    // The first element the path selects under the selected dataset's node, else under the root.
    static bool findSettings(const QxConfig& config, const QxXmlNode& root, const std::string& path,
                             QxXmlNode& element);

    // The viewer of the application's engine context, or null.
    QxEngine::QxSceneHost* getViewer() const;
    // Starts an event's camera update: the pose becomes the camera's position and orientation with both
    // flags cleared, and the modifier list is emptied. False without a camera.
    bool beginPose();
    // Applies the modifier list to the pose once and, when it reports a change, writes the position and
    // orientation that were set into the camera (direction and up from the orientation's rotation, right
    // their cross product). A pose that is not finite is not written. True when the camera was written.
    bool commitPose();

    QxApplication::QxIApplication* mApplication;
    QxCameraModifierList mModifiers;
    QxCameraPose mPose;
    bool mTouchSuppressed = false;
    std::vector<QxVec2f> mTrackedTouches;

private:
    // The steps of trackTouches; `previous` is the tracked fingers before the event. First the tracked
    // fingers follow the event: true when that settles it (a press, a move that becomes one, a synthetic
    // click), which trackTouches then answers true.
    bool updateTrackedTouches(QxInputEvent* event, const std::vector<QxVec2f>& previous);
    // Then the gesture call the event implies; trackTouches' answer.
    bool makeGestureCall(QxInputEvent* event, const std::vector<QxVec2f>& previous);
};
