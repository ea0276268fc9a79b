#pragma once

#include "manipulators/QxManipulator.h"

// Never moves the camera: it hands the gestures it recognises to a listener that the embedding application
// installs. Drags of one finger (or the mean motion of two) and pinches are reported in pixels of the
// event's window, upward motion positive; taps and double taps in normalised window coordinates. Gesture
// state: 0 begins, 1 continues, 2 ends (or the finger count no longer matches). A pinch's speed is in
// pixels per millisecond, 0 when no time passed between the two events. Without a listener it only tracks
// the fingers. Main thread only.
class QxSimpleGestureManipulator : public QxManipulator
{
public:
    explicit QxSimpleGestureManipulator(QxApplication::QxIApplication* application = nullptr);
    ~QxSimpleGestureManipulator() override;

    std::string getName() const override { return "QxSimpleGestureManipulator"; }
    // Holds the listener until it is replaced or the manipulator goes; null removes it.
    void
    setListener(const QxEngine::QxRefPtr<QxApplication::QxISimpleGestureManipulatorListener>& listener) override;
    void configure(QxEngine::QxSceneHost* viewer) override;
    // Every event goes to the base's touch tracking (synthetic clicks included, which become taps); its
    // answer. Nothing is consumed.
    bool handleEvent(QxInputEvent* event) override;
    // Forgets the fingers and any pinch under way.
    void deactivate() override;

    void onSingleTouchMove(const QxVec2f& current, const QxVec2f& previous, QxInputEvent* event) override;
    void onMultiTouchMove(const QxVec2f current[2], const QxVec2f previous[2], QxInputEvent* event) override;
    void onTap(QxInputEvent* event, const QxVec2f& point) override;
    void onDoubleTap(QxInputEvent* event, const QxVec2f& point) override;

    // A pinch has been reported as begun and not yet as ended.
    bool isPinching() const { return mPinching; }

private:
    // The state of a gesture of `fingers` fingers that the event continues.
    int getGestureState(const QxInputEvent* event, size_t fingers) const;

    QxEngine::QxRefPtr<QxApplication::QxISimpleGestureManipulatorListener> mListener;
    bool mPinching = false;
};
