#pragma once

#include "application/loading/QxLoadRequest.h"

#include <string>

class QxLoadRequester;
class QxResourceAccessHolder;
class QxResourceCallback;

// Reads one resource (file or URL) on a load thread and hands the bytes to its callback: status 1 when
// read, 0 when not. Cancelled before it started to run (withdrawn through a handle, or dropped by the
// queue's clear), it reports status 2 instead. Whatever the timing, the callback hears exactly one
// report, or none when the request is cancelled while or after it runs. Made by QxLoadRequester::post;
// lives as long as a reference holds it (the queue's, a worker's, a handle's).
class QxResourceLoadRequest : public QxLoadRequest
{
public:
    // The requester, callback and context are not owned: the callback must outlive the request's report,
    // the context every load thread that may run it.
    QxResourceLoadRequest(QxLoadRequester* requester, QxResourceCallback* callback, const std::string& path,
                          QxResourceAccessHolder* context);

    // Does nothing when the request was cancelled first.
    void run() override;
    int getKind() const override { return eResource; }
    // Asks the requester to withdraw the request from its queue (taking it out when `remove`). When the
    // request had not started to run, the callback hears status 2 with an empty buffer before this returns
    // (a load thread that took it but had not started skips it). Either way the request forgets its
    // requester and is marked cancelled, so a second call reports nothing. The caller holds a reference:
    // withdrawing drops the queue's.
    void cancel(bool remove) override;

    const std::string& getPath() const { return mPath; }
    QxResourceCallback* getCallback() const { return mCallback; }

private:
    enum State
    {
        eWaiting,
        eRunning,
        eWithdrawn
    };

    std::string mPath;
    QxResourceCallback* mCallback;
    QxResourceAccessHolder* mContext;
    // Both under the request's mutex: cancel() may race with the load thread that runs the request.
    QxLoadRequester* mRequester;
    State mState = eWaiting;
};
