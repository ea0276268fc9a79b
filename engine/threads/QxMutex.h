#pragma once

// Plain, non-recursive mutex over POSIX threads. Locking it twice from one thread deadlocks.
class QxMutex
{
public:
    QxMutex();
    ~QxMutex();
    QxMutex(const QxMutex&) = delete;
    QxMutex& operator=(const QxMutex&) = delete;

    // Both return the POSIX result code (0 on success).
    int lock();
    int unlock();
    // Takes the mutex only when it is free; EBUSY otherwise, also when the calling thread holds it.
    int tryLock();

    // The underlying pthread_mutex_t, for QxCondition only.
    void* nativeHandle() { return mHandle; }

    // The process-wide engine mutex: created by the engine's global initialisation and destroyed last at
    // shutdown. Null outside that window.
    static QxMutex* getGlobal();
    static void createGlobal();
    static void destroyGlobal();

private:
    void* mHandle;
};
