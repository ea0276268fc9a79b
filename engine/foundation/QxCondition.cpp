/*
 * Wraps a heap-allocated POSIX condition variable and returns the status codes of its wait and
 * wake calls unchanged.
 */
#include "foundation/QxCondition.h"

#include "foundation/QxMutex.h"

#include <pthread.h>

namespace {
void unlockOnCancel(void* mutex)
{
    static_cast<QxMutex*>(mutex)->unlock();
}
} // namespace

QxCondition::QxCondition()
    : mHandle(new pthread_cond_t)
{
    pthread_cond_init(static_cast<pthread_cond_t*>(mHandle), nullptr);
}

QxCondition::~QxCondition()
{
    auto* handle = static_cast<pthread_cond_t*>(mHandle);
    pthread_cond_destroy(handle);
    delete handle;
    mHandle = nullptr;
}

int QxCondition::wait(QxMutex* mutex)
{
    int result = 0;
    // A thread cancelled in pthread_cond_wait holds the mutex again when its cleanup handlers run,
    // so this one unlocks it. Popping with 0 drops the handler unrun after a normal return.
    pthread_cleanup_push(unlockOnCancel, mutex);
    result = pthread_cond_wait(static_cast<pthread_cond_t*>(mHandle),
                               static_cast<pthread_mutex_t*>(mutex->nativeHandle()));
    pthread_cleanup_pop(0);
    return result;
}

int QxCondition::signal()
{
    return pthread_cond_signal(static_cast<pthread_cond_t*>(mHandle));
}

int QxCondition::broadcast()
{
    return pthread_cond_broadcast(static_cast<pthread_cond_t*>(mHandle));
}
