/*
 * Wraps a heap-allocated pthread_mutex_t and keeps the single process-wide instance.
 */
#include "threads/QxMutex.h"

#include <pthread.h>

namespace {
QxMutex* gGlobalMutex = nullptr;
}

QxMutex::QxMutex() : mHandle(new pthread_mutex_t)
{
    pthread_mutex_init(static_cast<pthread_mutex_t*>(mHandle), nullptr);
}

QxMutex::~QxMutex()
{
    // The mutex must be unlocked by now, as POSIX leaves destroying a locked one undefined.
    auto* handle = static_cast<pthread_mutex_t*>(mHandle);
    pthread_mutex_destroy(handle);
    delete handle;
    mHandle = nullptr;
}

int QxMutex::lock()
{
    return pthread_mutex_lock(static_cast<pthread_mutex_t*>(mHandle));
}

int QxMutex::unlock()
{
    return pthread_mutex_unlock(static_cast<pthread_mutex_t*>(mHandle));
}

int QxMutex::tryLock()
{
    return pthread_mutex_trylock(static_cast<pthread_mutex_t*>(mHandle));
}

QxMutex* QxMutex::getGlobal()
{
    return gGlobalMutex;
}

void QxMutex::createGlobal()
{
    // A repeated call keeps the existing mutex. The test itself is unguarded, so calls must not
    // overlap.
    if (!gGlobalMutex)
        gGlobalMutex = new QxMutex;
}

void QxMutex::destroyGlobal()
{
    delete gGlobalMutex;
    gGlobalMutex = nullptr;
}
