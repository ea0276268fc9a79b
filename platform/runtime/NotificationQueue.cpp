/*
 * Collects notifications in a shared State and hands them to the centre from one idle callback on
 * the loop. The first enqueue schedules that callback and later ones only change the waiting list
 * until it fires. Delivery empties the list and clears the flag together, then posts without the
 * lock.
 */
#include "platform/runtime/NotificationQueue.h"

#include "platform/runtime/RunLoop.h"

#include <deque>
#include <mutex>

namespace platform {

// Shared with the idle callback, which holds it weakly: a callback that fires after the queue is gone
// finds nothing.
struct NotificationQueue::State
{
    State(NotificationCenter& center, RunLoop& loop) : mCenter(center), mLoop(loop) {}

    NotificationCenter& mCenter;
    RunLoop& mLoop;
    std::mutex mMutex;
    std::deque<Notification> mWaiting;
    // An idle callback is queued on the loop.
    bool mScheduled = false;

    static void deliver(const std::weak_ptr<State>& weak)
    {
        // This strong reference keeps the state alive to the end of the delivery, even if a
        // handler destroys the queue.
        std::shared_ptr<State> state = weak.lock();
        if (!state)
            return;
        std::deque<Notification> waiting;
        {
            std::lock_guard<std::mutex> lock(state->mMutex);
            waiting.swap(state->mWaiting);
            // A notification enqueued by a handler below therefore schedules a new idle callback
            // instead of waiting for one that has already fired.
            state->mScheduled = false;
        }
        for (const Notification& notification : waiting)
            state->mCenter.post(notification);
    }
};

NotificationQueue& NotificationQueue::defaultQueue()
{
    static NotificationQueue* queue = new NotificationQueue(NotificationCenter::defaultCenter(), RunLoop::main());
    return *queue;
}

NotificationQueue::NotificationQueue(NotificationCenter& center, RunLoop& loop)
    : mState(std::make_shared<State>(center, loop))
{}

NotificationQueue::~NotificationQueue() = default;

void NotificationQueue::enqueueWhenIdle(Notification notification)
{
    bool schedule = false;
    {
        std::lock_guard<std::mutex> lock(mState->mMutex);
        // With A and B waiting, enqueueing A again leaves B, A.
        std::erase_if(mState->mWaiting, [&](const Notification& waiting) {
            return waiting.mName == notification.mName && waiting.mSender == notification.mSender;
        });
        mState->mWaiting.push_back(std::move(notification));
        schedule = !mState->mScheduled;
        mState->mScheduled = true;
    }
    if (schedule) {
        std::weak_ptr<State> weak = mState;
        mState->mLoop.postWhenIdle([weak] { State::deliver(weak); });
    }
}

} // namespace platform
