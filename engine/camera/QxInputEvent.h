#pragma once

#include "foundation/QxRefCounted.h"
#include "foundation/QxRefPtr.h"
#include "foundation/QxVector.h"
#include "maths/QxScreenTransform.h"

#include <vector>

namespace QxEngine {
class QxIEngineContext;
class QxViewer;
} // namespace QxEngine

// One input event on its way through the engine context's handlers: touches from the view, the per-step
// update and frame ticks, and the clicks the context derives from touches. Reference counted because
// handlers keep events beyond the call (the normaliser its last touch event, each touch event the one
// before it, the context its last click). Engine-made events have no mutex. Main thread only.
class QxInputEvent : public QxRefCounted
{
public:
    enum Type
    {
        eNone = 0,
        eKeyPress = 1,
        eKeyRelease = 2,
        eTouchPointPress = 3,
        eTouchPointRelease = 4,
        eTouchPointMove = 5,
        eWheel = 6,
        eFrame = 7,
        eUpdate = 8,
        eGpsCoordinate = 9,
        eCompassHeading = 10,
        eAccelerometer = 11,
        eSynthClick = 12,
        eSynthDoubleClick = 13,
        eTouchCancel = 14
    };
    static constexpr int mscTypeCount = 15;
    static constexpr int mscSensorValueCount = 7;

    // The enumerator's name ("eTouchPointPress"); "" outside the enumeration.
    static const char* getTypeName(int type);

    QxInputEvent() = default;
    explicit QxInputEvent(Type type) : mType(type) {}
    // Copies every field, the link to the previous touch event included (a new reference to the same
    // event); the copy starts unreferenced. The context derives click events from a release this way.
    QxInputEvent(const QxInputEvent& other) = default;
    QxInputEvent& operator=(const QxInputEvent&) = default;

    // Normalised window coordinates, 0 to 1 across the view, once the normaliser has run.
    void addTouchPoint(float x, float y) { mTouchPoints.emplace_back(x, y); }
    std::vector<QxVector<2, float>>& getTouchPoints() { return mTouchPoints; }
    const std::vector<QxVector<2, float>>& getTouchPoints() const { return mTouchPoints; }

    float getWheelDelta() const { return mWheelDelta; }
    void setWheelDelta(float delta) { mWheelDelta = delta; }

    bool isConsumed() const { return mConsumed; }
    // Stops the dispatch after the handler that consumed it.
    void setConsumed() { mConsumed = true; }
    // Only the engine context's stamping, when the event enters the engine.
    void clearConsumed() { mConsumed = false; }

    Type mType = eNone;
    // The viewer's window state when the event entered the engine context.
    QxScreenTransform mWindowState;
    // The touch event handled just before this one (presses, releases and moves only).
    QxRefPtr<QxInputEvent> mPreviousTouchEvent;
    // Seconds since the engine started, stamped when the event enters the engine context.
    double mTime = 0.0;
    // The viewer and the engine context that received the event; not counted.
    QxEngine::QxViewer* mViewer = nullptr;
    QxEngine::QxIEngineContext* mEngineContext = nullptr;
    // Carried with the event; no engine source fills it and no handler reads it.
    bool mSensorValid = false;
    float mSensorValues[mscSensorValueCount] = {};

private:
    float mWheelDelta = 0.0f;
    bool mConsumed = false;
    std::vector<QxVector<2, float>> mTouchPoints;
};
