#pragma once

#include "foundation/QxReferenced.h"

namespace QxApplication {

// Receives the gestures that the simple gesture manipulator recognises; installed by the embedding
// application. Gesture state: 0 begins, 1 continues, 2 ends (or the finger count no longer matches).
class QxISimpleGestureManipulatorListener : public QxEngine::QxReferenced
{
public:
    // Two fingers moving apart or together.
    virtual void onPinchGesture(int state, float spread, float speed) = 0;
    // One finger, or the mean motion of two; in pixels.
    virtual void onDragGesture(int state, int fingerCount, float dx, float dy) = 0;
    // Normalised screen coordinates.
    virtual void onTapGesture(float x, float y) = 0;
    virtual void onDoubleTapGesture(float x, float y) = 0;
};

} // namespace QxApplication
