#pragma once

#include "threads/QxMutex.h"

// Holds a mutex for the lifetime of the guard. The mutex must not be null: callers with an optional
// mutex test it themselves and skip the guard.
class QxScopedLock
{
public:
    explicit QxScopedLock(QxMutex* mutex) : mMutex(mutex) { mMutex->lock(); }
    ~QxScopedLock() { mMutex->unlock(); }
    QxScopedLock(const QxScopedLock&) = delete;
    QxScopedLock& operator=(const QxScopedLock&) = delete;

private:
    QxMutex* mMutex;
};
