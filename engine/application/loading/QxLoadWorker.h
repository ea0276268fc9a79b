#pragma once

#include "foundation/QxRefPtr.h"
#include "threads/QxMutex.h"

#include <vector>

class QxLoadQueue;
class QxLoadRequest;

// Takes requests from a load queue, one at a time, and runs them on the calling thread: a load thread's
// body, or the viewer's update when the configuration asks for no load threads. The kind lists filter what
// it takes (see QxLoadQueue::takeNext).
class QxLoadWorker
{
public:
    // The queue is not owned and must outlive the worker.
    QxLoadWorker(QxLoadQueue* queue, std::vector<int> includeKinds, std::vector<int> excludeKinds);
    ~QxLoadWorker();
    QxLoadWorker(const QxLoadWorker&) = delete;
    QxLoadWorker& operator=(const QxLoadWorker&) = delete;

    // Runs the next acceptable request, with no lock held while it runs. False when none was taken.
    bool runOne();
    // The request being run, or null; callable from any thread.
    QxRefPtr<QxLoadRequest> getCurrentJob();
    bool isBusy();

private:
    QxLoadQueue* mQueue;
    QxMutex mMutex;
    QxRefPtr<QxLoadRequest> mCurrent;
    std::vector<int> mIncludeKinds;
    std::vector<int> mExcludeKinds;
};
