#include "application/loading/QxResourceLoadRequest.h"

#include "application/loading/QxFileAccess.h"
#include "application/loading/QxLoadRequester.h"
#include "application/loading/QxResourceCallback.h"
#include "buffers/QxDataBuffer.h"
#include "threads/QxScopedLock.h"

QxResourceLoadRequest::QxResourceLoadRequest(QxLoadRequester* requester, QxResourceCallback* callback,
                                             const std::string& path, QxResourceAccessHolder* context)
    : mPath(path), mCallback(callback), mContext(context), mRequester(requester)
{}

void QxResourceLoadRequest::run()
{
    {
        QxScopedLock lock(getMutex());
        if (mState != eWaiting)
            return;
        mState = eRunning;
        // The request has left the queue for good: nothing is left for the requester to withdraw, and the
        // requester need not outlive it.
        mRequester = nullptr;
    }
    QxRefPtr<QxDataBuffer> data = new QxDataBuffer();
    bool loaded = QxEngine::loadResource(mPath, data.get(), mContext, false);
    std::lock_guard<std::recursive_mutex> reporting(mReportMutex);
    {
        // A cancel made while the read ran: its caller may have freed the callback already.
        QxScopedLock lock(getMutex());
        if (mState == eCancelled)
            return;
    }
    mCallback->onResourceLoaded(loaded ? QxResourceCallback::eLoaded : QxResourceCallback::eFailed, mPath, data);
}

void QxResourceLoadRequest::cancel(bool remove)
{
    std::lock_guard<std::recursive_mutex> reporting(mReportMutex);
    QxLoadRequester* requester;
    bool report;
    {
        QxScopedLock lock(getMutex());
        requester = mRequester;
        mRequester = nullptr;
        report = mState == eWaiting;
        mState = eCancelled;
    }
    if (requester)
        requester->cancel(this, true);
    if (report) {
        QxRefPtr<QxDataBuffer> empty = new QxDataBuffer();
        mCallback->onResourceLoaded(QxResourceCallback::eCancelled, mPath, empty);
    }
    QxLoadRequest::cancel(remove);
}
