#pragma once

#include "application/loading/QxLoadRequest.h"

#include <mutex>
#include <string>

class QxLoadRequester;
class QxResourceAccessHolder;
class QxResourceCallback;

// Reads one resource (file or URL) on a load thread and hands the bytes to its callback: status 1 when
// read, 0 when not. Cancelled before it started to run (withdrawn through a handle, or dropped by the
// queue's clear), it reports status 2 instead. Cancelled while it runs, it reports nothing: the read goes
// on to its end but its result is dropped. The callback hears at most one report, and none once cancel()
// has returned, so its owner may free it then. Made by QxLoadRequester::post; lives as long as a
// reference holds it (the queue's, a worker's, a handle's).
class QxResourceLoadRequest : public QxLoadRequest
{
public:
    // The requester, callback and context are not owned: the callback must outlive the request's report
    // (or the cancel() that silences it), the context every load thread that may run it.
    QxResourceLoadRequest(QxLoadRequester* requester, QxResourceCallback* callback, const std::string& path,
                          QxResourceAccessHolder* context);

    // Does nothing when the request was cancelled first, and reports nothing when it is cancelled before
    // the read ends.
    void run() override;
    int getKind() const override { return eResource; }
    // Withdraws the request. A queued request leaves its queue whatever `remove` says: it will never run,
    // and kept queued it would only hold its references and count as loading work still to do. When the
    // request had not started to run, the callback hears status 2 with an empty buffer before this returns
    // (a load thread that took it but had not started skips it). When it runs, its report is dropped; a
    // report already being made on a load thread is waited for, so this must not be called while holding
    // a lock that the callback takes (the callback itself may cancel its own request). Either way the
    // request forgets its requester and is marked cancelled, so a second call reports nothing. The caller
    // holds a reference: withdrawing drops the queue's.
    void cancel(bool remove) override;

    const std::string& getPath() const { return mPath; }
    QxResourceCallback* getCallback() const { return mCallback; }

private:
    enum State
    {
        eWaiting,
        eRunning,
        eCancelled
    };

    std::string mPath;
    QxResourceCallback* mCallback;
    QxResourceAccessHolder* mContext;
    // Both under the request's mutex: cancel() may race with the load thread that runs the request.
    QxLoadRequester* mRequester;
    State mState = eWaiting;
    // Held by every report and by cancel(): a cancel waits for a report under way, and a report that comes
    // after a cancel sees it. Recursive because a callback may cancel the request that reports to it.
    // Taken before the request's mutex.
    std::recursive_mutex mReportMutex;
};
