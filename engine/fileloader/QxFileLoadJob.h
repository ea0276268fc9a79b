#pragma once

#include "application/QxIFileLoadCallback.h"
#include "application/loading/QxLoadRequester.h"
#include "foundation/QxRefCounted.h"
#include "foundation/QxRefPtr.h"

#include <deque>
#include <memory>
#include <unordered_map>

class QxLoadRequest;
class QxResourceAccessHolder;

namespace QxEngine {
class QxViewer;
}

// The background side of the file loader: it queues reads on the viewer's load queue, collects their
// results from the load threads and hands them to the callbacks on the main thread, one per pending task.
//
// Results are kept by read, never by path: two reads of one path each reach their own callback. The job is
// reference counted because the reads it queued hold it: a read still running when the loader goes reports
// into a closed job, which drops the result, instead of into freed memory.
class QxFileLoadJob : public QxRefCounted
{
public:
    // The viewer is not owned; close() must be called before it goes.
    explicit QxFileLoadJob(QxEngine::QxViewer* viewer);
    ~QxFileLoadJob() override;

    // Main thread. Queues a read of the request's path; null when the job is closed.
    ::QxRefPtr<QxLoadRequest> post(const QxEngine::QxFileLoadRequest& request);
    // Main thread. The read's callback will not be called: its result is dropped, a queued read withdrawn.
    void cancel(QxLoadRequest* read);
    // Main thread. Delivers the oldest finished result; false when there was none.
    bool deliverOne();
    // Main thread. Delivers the results already finished, then withdraws every pending read (their
    // callbacks are never called) and forgets the viewer. Results arriving later are dropped. Idempotent.
    void close();

    // Any thread: a read reports its end.
    void complete(QxLoadRequest* read, int status, const unsigned char* bytes, unsigned size);

    unsigned getPendingCount();

private:
    // Entries move between the lists only as pointers: the host's references inside are counted without
    // atomics, so only the main thread may copy or release them.
    struct Entry
    {
        // Held while pending so that close() can still withdraw the read.
        ::QxRefPtr<QxLoadRequest> mRead;
        QxEngine::QxFileLoadRequest mRequest;
        QxEngine::QxRefPtr<QxEngine::QxBinaryBuffer> mResult;
        int mOutcome = QxEngine::QxIFileLoadCallback::eFailed;
    };

    // Under the mutex: moves the read's entry, if still pending, to the finished ones with its result.
    bool finish(QxLoadRequest* read, int status, const unsigned char* bytes, unsigned size);

    QxEngine::QxViewer* mViewer;
    QxResourceAccessHolder* mAccess = nullptr;
    QxLoadRequester mRequester;
    bool mClosed = false;
    std::unordered_map<const QxLoadRequest*, std::unique_ptr<Entry>> mPending;
    std::deque<std::unique_ptr<Entry>> mFinished;
};
