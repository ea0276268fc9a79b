#pragma once

class QxInputEvent;

// A handler of the engine context's input events. Its answer says whether it acted on the event; to stop
// the dispatch it marks the event consumed. Main thread only.
class QxIEventHandler
{
public:
    virtual ~QxIEventHandler() = default;

    virtual bool handleEvent(QxInputEvent* event) = 0;
};
