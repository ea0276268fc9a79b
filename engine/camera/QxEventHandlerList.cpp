/*
 * Passes an input event along a list of handlers until one consumes it.
 */
#include "camera/QxEventHandlerList.h"

#include "camera/QxInputEvent.h"

#include <algorithm>

bool QxEventHandlerList::handleEvent(QxInputEvent* event)
{
    bool result = false;
    for (size_t i = 0; i < mHandlers.size(); ++i) {
        // The call stands left of the || so that an earlier true cannot skip this handler.
        result = mHandlers[i]->handleEvent(event) || result;
        if (event && event->isConsumed())
            break;
    }
    return result;
}

void QxEventHandlerList::add(QxIEventHandler* handler)
{
    if (handler)
        mHandlers.push_back(handler);
}

void QxEventHandlerList::remove(QxIEventHandler* handler)
{
    mHandlers.erase(std::remove(mHandlers.begin(), mHandlers.end(), handler), mHandlers.end());
}

void QxEventHandlerList::clear()
{
    mHandlers.clear();
}
