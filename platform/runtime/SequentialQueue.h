#pragma once

#include <functional>
#include <memory>

namespace platform {

class RunLoop;

// Work items run on a run loop strictly one after another, in the order queued: an item starts only after
// the previous one has returned, and between two items the loop goes on with its other work (each item is
// a task of its own turn). Queueing never waits and is allowed from any thread, also from inside an item,
// whose new item simply waits its turn.
//
// Items not yet started when the queue is destroyed are dropped. The loop must outlive the queue.
class SequentialQueue
{
public:
    explicit SequentialQueue(RunLoop& loop);
    SequentialQueue(const SequentialQueue&) = delete;
    SequentialQueue& operator=(const SequentialQueue&) = delete;
    ~SequentialQueue();

    // An empty item is ignored.
    void queueEvent(std::function<void()> item);

private:
    struct State;
    std::shared_ptr<State> mState;
};

} // namespace platform
