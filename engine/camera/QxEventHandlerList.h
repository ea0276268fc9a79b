#pragma once

#include "camera/QxIEventHandler.h"

#include <vector>

// Input handlers in dispatch order, itself a handler. The list does not own its handlers and allows
// duplicates (a handler added twice runs twice).
//
// Dispatch re-reads the list at every step: a handler added during a dispatch is reached in the same
// dispatch, and removing a handler during a dispatch shifts the later ones down, so the one right after it
// is skipped in that dispatch. Main thread only.
class QxEventHandlerList : public QxIEventHandler
{
public:
    // Offers the event to each handler in order and stops after one that marks it consumed (whatever it
    // answered). Whether any handler answered true.
    bool handleEvent(QxInputEvent* event) override;

    void add(QxIEventHandler* handler);
    // Removes every occurrence.
    void remove(QxIEventHandler* handler);
    void clear();
    const std::vector<QxIEventHandler*>& getHandlers() const { return mHandlers; }

private:
    std::vector<QxIEventHandler*> mHandlers;
};
