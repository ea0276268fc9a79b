#include "threads/QxCondition.h"

#include "threads/QxMutex.h"
#include "threads/QxThread.h"

#include <pthread.h>

QxCondition::QxCondition() : mHandle(new pthread_cond_t)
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
    // On an engine thread the wait is a cancellation point: either call may unlock the mutex and end the
    // thread.
    QxThread::enterWait(this, mutex);
    int result = pthread_cond_wait(static_cast<pthread_cond_t*>(mHandle),
                                   static_cast<pthread_mutex_t*>(mutex->nativeHandle()));
    QxThread::leaveWait(mutex);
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
