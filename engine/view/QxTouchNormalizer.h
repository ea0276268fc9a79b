#pragma once

#include "camera/QxIEventHandler.h"
#include "foundation/QxRefPtr.h"

class QxInputEvent;

// The engine context's second input handler, right after the stamping: turns the touch points of press,
// release and move events from window pixels into 0-to-1 window coordinates (clamped to the window, axes
// swapped for the rotated orientations) and links each touch event to the one before it. Only the last
// touch event is kept, and it lets go of its own predecessor, so no chain of old events stays alive.
class QxTouchNormalizer : public QxIEventHandler
{
public:
    // True for a touch event, which it normalised; false, with nothing changed, for any other.
    bool handleEvent(QxInputEvent* event) override;

    QxInputEvent* getLastTouchEvent() const { return mLastTouchEvent.get(); }

private:
    QxRefPtr<QxInputEvent> mLastTouchEvent;
};
