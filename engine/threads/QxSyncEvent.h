#pragma once

#include "threads/QxCondition.h"
#include "threads/QxMutex.h"

// Manual-reset event: once set it stays set, and every wait returns at once, until reset().
// Lock order inside: state mutex, then wait mutex. Callers must hold neither.
class QxSyncEvent
{
public:
    QxSyncEvent();
    // Sets the event so that a waiter is released; no thread may still be inside wait() afterwards.
    virtual ~QxSyncEvent();
    QxSyncEvent(const QxSyncEvent&) = delete;
    QxSyncEvent& operator=(const QxSyncEvent&) = delete;

    void set();
    // Blocks until the event is set. Returns true once it is set, false when the condition wait failed. A
    // thread waiting when set() is called returns even if reset() follows at once.
    bool wait();
    void reset();
    void setState(bool on);
    bool isSet();

private:
    QxMutex mStateMutex;
    QxMutex mWaitMutex;
    QxCondition mCondition;
    bool mSignaled = false;
    // Counts set() calls that found the event clear; guarded by the wait mutex.
    unsigned mGeneration = 0;
};
