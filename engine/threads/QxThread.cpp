#include "threads/QxThread.h"

#include "threads/QxCondition.h"
#include "threads/QxMutex.h"
#include "threads/QxSyncEvent.h"

#include <atomic>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <time.h>

namespace {

// Thrown at a cancellation point of a cancelled thread; only the thread entry catches it.
struct QxThreadCancellation
{
};

// The thread-local slot. Written under gKeyMutex; read without it by getCurrentThread().
std::mutex gKeyMutex;
pthread_key_t gKey;
std::atomic<bool> gKeyCreated{false};

// Linux keeps 15 bytes of a thread name plus the terminator.
constexpr size_t mscOsNameLength = 15;

std::string osThreadName(const std::string& name)
{
    if (name.size() <= mscOsNameLength)
        return name;
    size_t length = mscOsNameLength;
    // Never cut a UTF-8 sequence: back off over continuation bytes to the start of the cut character.
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
        --length;
    return name.substr(0, length);
}

} // namespace

struct QxThread::ExitHook
{
    QxThread* mThread;
    bool mArmed = true;

    ~ExitHook()
    {
        if (mArmed)
            mThread->cleanup();
    }
};

struct QxThread::Private
{
    pthread_t mHandle{};
    bool mStarted = false;
    bool mJoined = false;
    // Written by the owner only; read by the thread at its cancellation points.
    std::atomic<bool> mCancelled{false};
    // Set by the thread when its cancellation takes effect. From then on, as with a disabled cancel state,
    // its cancellation points are plain waits, so that destructors and the exit hook may wait.
    bool mCancellationActed = false;
    QxSyncEvent mStartedEvent;

    // The condition wait the thread is blocked in (or about to block in), so that cancel() can wake it.
    // Lock order: the waiter holds the wait's mutex and takes mWaitGuard; the canceller holds mWaitGuard
    // and only tries the wait's mutex, so neither blocks the other.
    std::mutex mWaitGuard;
    QxCondition* mWaitCondition = nullptr;
    QxMutex* mWaitMutex = nullptr;

    // QxThread::sleep on this thread waits here.
    std::mutex mSleepMutex;
    std::condition_variable mSleepCondition;

    void wake();
    bool isCancellationDue() const { return mCancelled && !mCancellationActed; }
    [[noreturn]] void actOnCancellation()
    {
        mCancellationActed = true;
        throw QxThreadCancellation{};
    }
};

void QxThread::Private::wake()
{
    {
        std::lock_guard<std::mutex> lock(mSleepMutex);
    }
    mSleepCondition.notify_all();

    for (;;) {
        {
            std::lock_guard<std::mutex> guard(mWaitGuard);
            if (!mWaitCondition)
                return;
            // Holding the wait's mutex means the thread is either still before its test of the flag, and
            // will see it, or blocked in the wait, and gets the broadcast.
            if (mWaitMutex->tryLock() == 0) {
                mWaitCondition->broadcast();
                mWaitMutex->unlock();
                return;
            }
        }
        // The mutex is busy, for a short while: the waiter between its test and its wait, or on its way out.
        sched_yield();
    }
}

QxThread::QxThread() : mPrivate(std::make_unique<Private>()) {}

QxThread::~QxThread()
{
    if (!mPrivate->mStarted)
        return;
    if (!mPrivate->mCancelled)
        QxThread::cancel();
    QxThread::join();
}

void QxThread::setName(const std::string& name)
{
    mName = name;
}

int QxThread::start()
{
    if (mPrivate->mStarted)
        return EBUSY;
    initThreadKey();
    mPrivate->mStartedEvent.reset();

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_JOINABLE);
    int result = pthread_create(&mPrivate->mHandle, &attributes, &QxThread::entry, this);
    pthread_attr_destroy(&attributes);
    if (result != 0)
        return result;

    mPrivate->mStarted = true;
    mPrivate->mStartedEvent.wait();
    return 0;
}

void* QxThread::entry(void* object)
{
    auto* thread = static_cast<QxThread*>(object);
    if (gKeyCreated)
        pthread_setspecific(gKey, thread);
    pthread_setname_np(pthread_self(), osThreadName(thread->mName).c_str());
    thread->mPrivate->mStartedEvent.set();

    // The hook runs when run() does not return: cancelled here, or unwound by pthread_exit inside it.
    ExitHook hook{thread};
    try {
        thread->run();
        hook.mArmed = false;
    } catch (const QxThreadCancellation&) {
    }
    return nullptr;
}

int QxThread::cancel()
{
    if (mPrivate->mCancelled)
        return -1;
    mPrivate->mCancelled = true;
    if (!mPrivate->mStarted)
        return ESRCH;
    mPrivate->wake();
    return 0;
}

int QxThread::join()
{
    if (mPrivate->mJoined)
        return -1;
    mPrivate->mJoined = true;
    if (!mPrivate->mStarted)
        return ESRCH;
    return pthread_join(mPrivate->mHandle, nullptr);
}

bool QxThread::testCancel()
{
    if (getCurrentThread() != this)
        return false;
    if (mPrivate->isCancellationDue())
        mPrivate->actOnCancellation();
    // Reached only before a cancellation, or after it has taken effect (destructors and the exit hook on the
    // way out), where the answer is true.
    return mPrivate->mCancelled;
}

void QxThread::yield()
{
    sched_yield();
}

void QxThread::sleep(unsigned milliseconds)
{
    QxThread* thread = getCurrentThread();
    if (!thread) {
        timespec interval{};
        interval.tv_sec = milliseconds / 1000;
        interval.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
        nanosleep(&interval, nullptr);
        return;
    }

    Private& self = *thread->mPrivate;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    std::unique_lock<std::mutex> lock(self.mSleepMutex);
    if (self.mSleepCondition.wait_until(lock, deadline, [&self] { return self.isCancellationDue(); })) {
        lock.unlock();
        self.actOnCancellation();
    }
}

void QxThread::enterWait(QxCondition* condition, QxMutex* mutex)
{
    QxThread* thread = getCurrentThread();
    if (!thread)
        return;
    Private& self = *thread->mPrivate;
    {
        std::lock_guard<std::mutex> guard(self.mWaitGuard);
        assert(!self.mWaitCondition && "condition waits do not nest");
        self.mWaitCondition = condition;
        self.mWaitMutex = mutex;
    }
    if (self.isCancellationDue())
        leaveWait(mutex);
}

void QxThread::leaveWait(QxMutex* mutex)
{
    QxThread* thread = getCurrentThread();
    if (!thread)
        return;
    Private& self = *thread->mPrivate;
    {
        std::lock_guard<std::mutex> guard(self.mWaitGuard);
        self.mWaitCondition = nullptr;
        self.mWaitMutex = nullptr;
    }
    if (self.isCancellationDue()) {
        mutex->unlock();
        self.actOnCancellation();
    }
}

void QxThread::initThreadKey()
{
    std::lock_guard<std::mutex> lock(gKeyMutex);
    if (gKeyCreated)
        return;
    if (pthread_key_create(&gKey, nullptr) == 0)
        gKeyCreated = true;
}

void QxThread::deleteThreadKey()
{
    std::lock_guard<std::mutex> lock(gKeyMutex);
    if (!gKeyCreated)
        return;
    gKeyCreated = false;
    pthread_key_delete(gKey);
}

QxThread* QxThread::getCurrentThread()
{
    if (!gKeyCreated)
        return nullptr;
    return static_cast<QxThread*>(pthread_getspecific(gKey));
}
