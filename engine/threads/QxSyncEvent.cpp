#include "threads/QxSyncEvent.h"

#include "threads/QxScopedLock.h"

QxSyncEvent::QxSyncEvent() = default;

QxSyncEvent::~QxSyncEvent()
{
    set();
}

void QxSyncEvent::set()
{
    mStateMutex.lock();
    if (mSignaled) {
        mStateMutex.unlock();
        return;
    }
    // The flag is written under the wait mutex too, so a waiter re-testing it in its loop sees it.
    mWaitMutex.lock();
    mSignaled = true;
    ++mGeneration;
    mStateMutex.unlock();
    mCondition.broadcast();
    mWaitMutex.unlock();
}

bool QxSyncEvent::wait()
{
    mStateMutex.lock();
    if (mSignaled) {
        mStateMutex.unlock();
        return true;
    }
    // The wait mutex is taken before the state mutex is let go, so a set() in between cannot broadcast
    // before this thread waits.
    mWaitMutex.lock();
    mStateMutex.unlock();
    // A condition variable may wake without a broadcast; only the flag or the generation says the event was
    // set. The generation releases a waiter even when a reset() slipped in between the broadcast and its
    // wake-up.
    const unsigned generation = mGeneration;
    int result = 0;
    while (!mSignaled && mGeneration == generation && result == 0)
        result = mCondition.wait(&mWaitMutex);
    bool signaled = mSignaled || mGeneration != generation;
    mWaitMutex.unlock();
    return signaled;
}

void QxSyncEvent::reset()
{
    QxScopedLock stateLock(&mStateMutex);
    QxScopedLock waitLock(&mWaitMutex);
    mSignaled = false;
}

void QxSyncEvent::setState(bool on)
{
    bool current;
    {
        QxScopedLock lock(&mStateMutex);
        current = mSignaled;
    }
    if (current == on)
        return;
    if (on)
        set();
    else
        reset();
}

bool QxSyncEvent::isSet()
{
    QxScopedLock lock(&mStateMutex);
    return mSignaled;
}
