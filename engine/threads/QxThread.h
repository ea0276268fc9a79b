#pragma once

#include <memory>
#include <string>

class QxCondition;
class QxMutex;

// The engine's thread object: a subclass supplies run(), the base starts it, names it, registers it as the
// current thread of the new thread, and cancels and joins it at most once each.
//
// Cancellation is cooperative; pthread_cancel is never used. cancel() raises a flag and wakes the thread
// where it waits, and the cancellation takes effect at the next cancellation point the thread reaches:
// testCancel(), QxThread::sleep() and every condition wait (QxCondition, hence QxSyncEvent::wait). There
// the point throws an exception that unwinds run() (destructors run, scoped locks are released) up to the
// thread's entry, which calls the exit hook cleanup() and ends the thread. A cancelled thread therefore
// never returns from a cancellation point; once the cancellation has taken effect, the points are plain
// waits again, so destructors on the way out and the exit hook may wait. run() must let that exception
// pass: a catch (...) in it must rethrow. Code between cancellation points runs to the next one; a thread
// that never reaches one cannot be cancelled. On threads not started by QxThread the points are plain
// waits.
//
// Thread rule: only the owner of the object (the thread that started it) calls start(), cancel(), join()
// and destroys the object.
class QxThread
{
public:
    QxThread();
    // A started thread that was not cancelled is cancelled, then joined. By then the subclass part is gone:
    // a thread that has not yet entered run() would call the pure one, and the exit hook that cancellation
    // runs is the base one. So a subclass stops its thread (cancel() or its own stop request, then join())
    // in its own destructor, or its owner does before deleting it; this one only keeps a thread from
    // outliving the object's memory.
    virtual ~QxThread();
    QxThread(const QxThread&) = delete;
    QxThread& operator=(const QxThread&) = delete;

    // Takes effect at the next start. The operating system keeps at most 15 bytes of a thread name, so the
    // thread is known there by the first 15 bytes (cut at a character boundary); getName() keeps all of it.
    void setName(const std::string& name);
    const std::string& getName() const { return mName; }

    // Returns once the new thread has registered itself and taken its name: 0, or the error code of thread
    // creation (nothing runs then). An object runs one thread in its life: a second start() returns EBUSY.
    virtual int start();
    // -1 when already cancelled; otherwise 0 (ESRCH for a thread that was never started).
    virtual int cancel();
    // -1 when already joined; otherwise waits for the thread to end and returns 0 (ESRCH for a thread that
    // was never started).
    virtual int join();

    // A cancellation point when called on the thread itself, then whether the thread is cancelled: false
    // before a cancel(), true once the cancellation has taken effect (destructors and the exit hook on the
    // way out). False from any other thread.
    bool testCancel();

    static void yield();
    // Suspends the calling thread for that many milliseconds. On a QxThread a cancellation point: a
    // cancel() ends the sleep there.
    static void sleep(unsigned milliseconds);

    // The thread-local slot behind getCurrentThread(). The engine's global initialisation creates it and
    // its shutdown deletes it, after the last thread has been joined; start() creates it as well when it
    // does not exist. Both are idempotent.
    static void initThreadKey();
    static void deleteThreadKey();
    // The object of the calling thread; null on threads not started by QxThread, the main thread among them.
    static QxThread* getCurrentThread();

protected:
    // The exit hook: runs on the thread when it is cancelled at a cancellation point (or ended by
    // pthread_exit inside run()); not when run() returns.
    virtual void cleanup() {}
    virtual void run() = 0;

private:
    friend class QxCondition;
    struct Private;
    struct ExitHook;

    static void* entry(void* object);
    // The condition-wait side of cancellation: a QxCondition wait on a QxThread is announced before it
    // blocks and withdrawn after it wakes, so that cancel() can wake it. Both unlock `mutex` and end the
    // thread when it is cancelled; on other threads they do nothing.
    static void enterWait(QxCondition* condition, QxMutex* mutex);
    static void leaveWait(QxMutex* mutex);

    std::unique_ptr<Private> mPrivate;
    std::string mName;
};
