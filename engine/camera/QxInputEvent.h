#pragma once

#include "foundation/QxRefCounted.h"
#include "foundation/QxRefPtr.h"
#include "foundation/QxScreenTransform.h"
#include "foundation/QxVector.h"

#include <vector>

namespace QxEngine {
class QxIEngineContext;
class QxViewer;
}

// One input event on its way through the engine context's handlers: touches from the view, the per-step
// update and frame ticks, and the clicks the context derives from touches. Reference counted because
// handlers keep events beyond the call. Engine-made events have no mutex. Main thread only.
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
    // The enumerator's name ("eTouchPointPress"); "" outside the enumeration.
    static const char* getTypeName(int type);

    QxInputEvent() = default;
    explicit QxInputEvent(Type type) : mType(type) {}

    // Normalised window coordinates, 0 to 1 across the view.
    void addTouchPoint(float x, float y) { mTouchPoints.emplace_back(x, y); }
    std::vector<QxVector<2, float>>& getTouchPoints() { return mTouchPoints; }
    const std::vector<QxVector<2, float>>& getTouchPoints() const { return mTouchPoints; }

    bool isConsumed() const { return mConsumed; }
    // Stops the dispatch after the handler that consumed it.
    void setConsumed() { mConsumed = true; }
    // Only the engine context clears it, when the event enters the engine.
    void clearConsumed() { mConsumed = false; }

    Type mType = eNone;
    // Seconds since the engine started, stamped when the event enters the engine context.
    double mTime = 0.0;
    // The viewer of the engine context that received the event; not counted.
    QxEngine::QxViewer* mViewer = nullptr;
    // The engine context that received the event; not counted.
    QxEngine::QxIEngineContext* mEngineContext = nullptr;
    // The viewer's window (size in pixels, orientation) when the event entered the engine context.
    QxScreenTransform mWindowState;
    // The touch event handled just before this one (touch events only; set by the touch normaliser).
    QxRefPtr<QxInputEvent> mPreviousTouchEvent;

private:
    bool mConsumed = false;
    std::vector<QxVector<2, float>> mTouchPoints;
};
