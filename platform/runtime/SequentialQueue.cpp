#include "platform/runtime/SequentialQueue.h"

#include "platform/runtime/RunLoop.h"

#include <deque>
#include <mutex>

namespace platform {

// Shared with the loop's task, which holds it weakly.
struct SequentialQueue::State
{
    explicit State(RunLoop& loop) : mLoop(loop) {}

    RunLoop& mLoop;
    std::mutex mMutex;
    std::deque<std::function<void()>> mItems;
    // A task that runs the next item is posted or running; only one at a time is.
    bool mPosted = false;

    static void post(const std::shared_ptr<State>& state)
    {
        std::weak_ptr<State> weak = state;
        state->mLoop.post([weak] { runNext(weak); });
    }

    static void runNext(const std::weak_ptr<State>& weak)
    {
        std::function<void()> item;
        {
            std::shared_ptr<State> state = weak.lock();
            if (!state)
                return;
            std::lock_guard<std::mutex> lock(state->mMutex);
            if (state->mItems.empty()) {
                state->mPosted = false;
                return;
            }
            item = std::move(state->mItems.front());
            state->mItems.pop_front();
        }
        // Not held while the item runs: the item may destroy the queue.
        item();
        std::shared_ptr<State> state = weak.lock();
        if (!state)
            return;
        std::unique_lock<std::mutex> lock(state->mMutex);
        if (state->mItems.empty()) {
            state->mPosted = false;
            return;
        }
        lock.unlock();
        post(state);
    }
};

SequentialQueue::SequentialQueue(RunLoop& loop) : mState(std::make_shared<State>(loop)) {}

SequentialQueue::~SequentialQueue() = default;

void SequentialQueue::queueEvent(std::function<void()> item)
{
    if (!item)
        return;
    std::unique_lock<std::mutex> lock(mState->mMutex);
    mState->mItems.push_back(std::move(item));
    if (mState->mPosted)
        return;
    mState->mPosted = true;
    lock.unlock();
    State::post(mState);
}

} // namespace platform
