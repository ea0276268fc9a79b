#pragma once

#include "platform/runtime/NotificationCenter.h"

#include <memory>

namespace platform {

class RunLoop;

// Holds notifications until a run loop falls idle (a turn finds no task and no due timer), then posts them
// to a centre on that loop's thread, in the order they were enqueued. Of the notifications waiting with the
// same name and sender only the newest is kept, at the end of the line: however often a frequent event is
// enqueued between two idle moments, it is delivered once, with its latest content.
//
// Enqueueing is allowed from any thread. The centre and the loop must outlive the queue; notifications
// still waiting when the queue is destroyed are dropped.
class NotificationQueue
{
public:
    // The default centre's queue on the main loop, made at the first call.
    static NotificationQueue& defaultQueue();

    NotificationQueue(NotificationCenter& center, RunLoop& loop);
    NotificationQueue(const NotificationQueue&) = delete;
    NotificationQueue& operator=(const NotificationQueue&) = delete;
    ~NotificationQueue();

    void enqueueWhenIdle(Notification notification);

private:
    struct State;
    std::shared_ptr<State> mState;
};

} // namespace platform
