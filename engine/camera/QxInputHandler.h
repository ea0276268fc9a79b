#pragma once

class QxInputEvent;

// One stage of the engine context's input dispatch: the context's own stamping, the touch normaliser, the
// pick handler and last the manipulator set, which hands the event on to the current manipulator. A
// handler that takes an event marks it consumed, which ends the dispatch. Main thread only.
class QxInputHandler
{
public:
    virtual ~QxInputHandler() = default;

    // Whether the handler used the event; the event may be changed in place (a move that brings new
    // fingers becomes a press for the handlers after it).
    virtual bool handleEvent(QxInputEvent* event) = 0;
};
