/*
 * Hands work items to a platform queue that is bound to the main run loop and owned by this object
 * alone.
 */
#include "sdk/utilities/ZQRSequentialEventQueue.h"

#include "platform/runtime/RunLoop.h"
#include "platform/runtime/SequentialQueue.h"

ZQRSequentialEventQueue::ZQRSequentialEventQueue()
    : mQueue(std::make_unique<platform::SequentialQueue>(platform::RunLoop::main()))
{}

// Defaulted here, where the queue's type is complete, as the unique_ptr needs it to delete the
// queue.
ZQRSequentialEventQueue::~ZQRSequentialEventQueue() = default;

void ZQRSequentialEventQueue::queueEvent(std::function<void()> item)
{
    mQueue->queueEvent(std::move(item));
}
