#pragma once

class QxMutex;

// Condition variable over POSIX threads. Used only by QxSyncEvent (and woken by QxThread::cancel).
class QxCondition
{
public:
    QxCondition();
    ~QxCondition();
    QxCondition(const QxCondition&) = delete;
    QxCondition& operator=(const QxCondition&) = delete;

    // The caller holds `mutex`. A cancellation point on a QxThread: a thread cancelled while waiting leaves
    // `mutex` unlocked, so a cancelled load thread never blocks the others. Returns the POSIX result code
    // (0 when woken normally).
    int wait(QxMutex* mutex);
    int signal();
    int broadcast();

private:
    void* mHandle;
};
