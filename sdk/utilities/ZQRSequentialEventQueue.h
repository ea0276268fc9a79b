#pragma once
#include <functional>
#include <memory>

namespace platform {
class SequentialQueue;
}

// Work items run on the main thread strictly one after another, in the order queued: an item starts only
// after the previous one has returned, and between two items the main loop goes on with its other work.
// Queueing never waits and is allowed from any thread, also from inside an item (the new item waits its
// turn). Items not yet started when the queue is destroyed are dropped: their owner is gone.
class ZQRSequentialEventQueue
{
public:
    ZQRSequentialEventQueue();
    ZQRSequentialEventQueue(const ZQRSequentialEventQueue&) = delete;
    ZQRSequentialEventQueue& operator=(const ZQRSequentialEventQueue&) = delete;
    ~ZQRSequentialEventQueue();

    // An empty item is ignored.
    void queueEvent(std::function<void()> item);

private:
    std::unique_ptr<platform::SequentialQueue> mQueue;
};
