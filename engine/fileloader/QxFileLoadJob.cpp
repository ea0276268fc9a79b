#include "fileloader/QxFileLoadJob.h"

#include "application/QxViewer.h"
#include "application/loading/QxLoadQueue.h"
#include "application/loading/QxPendingTask.h"
#include "application/loading/QxResourceCallback.h"
#include "application/loading/QxResourceLoadRequest.h"
#include "archivemanager/QxArchiveManager.h"
#include "buffers/QxDataBuffer.h"
#include "foundation/QxBinaryBuffer.h"
#include "threads/QxScopedLock.h"

#include <cstring>
#include <vector>

namespace {

// One read: it is its own callback, so whatever thread runs it reports into an object that lives as long
// as the read, and through it into the job it keeps alive.
class QxFileReadRequest : public QxResourceCallback, public QxResourceLoadRequest
{
public:
    QxFileReadRequest(QxFileLoadJob* job, QxLoadRequester* requester, const std::string& path,
                      QxResourceAccessHolder* access)
        : QxResourceLoadRequest(requester, this, path, access), mJob(job)
    {}

    void onResourceLoaded(int status, const std::string&, QxRefPtr<QxDataBuffer>& data) override
    {
        mJob->complete(this, status, data ? data->getData() : nullptr, data ? data->getSize() : 0);
    }

private:
    QxRefPtr<QxFileLoadJob> mJob;
};

class QxFileDeliveryTask : public QxPendingTask
{
public:
    explicit QxFileDeliveryTask(QxFileLoadJob* job) : mJob(job) {}
    void run() override { mJob->deliverOne(); }

private:
    QxRefPtr<QxFileLoadJob> mJob;
};

} // namespace

QxFileLoadJob::QxFileLoadJob(QxEngine::QxViewer* viewer)
    : QxRefCounted(true), mViewer(viewer), mRequester(viewer ? viewer->getLoadQueue() : nullptr)
{
    if (viewer && viewer->getArchiveManager())
        mAccess = viewer->getArchiveManager()->getResourceAccess();
}

QxFileLoadJob::~QxFileLoadJob() = default;

QxRefPtr<QxLoadRequest> QxFileLoadJob::post(const QxEngine::QxFileLoadRequest& request)
{
    if (!request.mCallback || request.mPath.empty())
        return nullptr;
    QxRefPtr<QxLoadRequest> read;
    {
        QxScopedLock lock(getMutex());
        if (mClosed || !mViewer || !mRequester.getQueue())
            return nullptr;
        read = new QxFileReadRequest(this, &mRequester, request.mPath, mAccess);
        auto entry = std::make_unique<Entry>();
        entry->mRead = read;
        entry->mRequest = request;
        mPending.emplace(read.get(), std::move(entry));
    }
    // Queued after the entry exists, so that a load thread's report always finds it.
    mRequester.getQueue()->add(read);
    return read;
}

void QxFileLoadJob::cancel(QxLoadRequest* read)
{
    std::unique_ptr<Entry> dropped;
    {
        QxScopedLock lock(getMutex());
        auto pending = mPending.find(read);
        if (pending != mPending.end()) {
            dropped = std::move(pending->second);
            mPending.erase(pending);
        }
        for (auto it = mFinished.begin(); !dropped && it != mFinished.end(); ++it) {
            if ((*it)->mRead.get() == read) {
                dropped = std::move(*it);
                mFinished.erase(it);
                break;
            }
        }
    }
    // Outside the lock: a queued read reports its withdrawal into complete(), which finds no entry now.
    if (read)
        read->cancel(true);
}

bool QxFileLoadJob::deliverOne()
{
    std::unique_ptr<Entry> entry;
    {
        QxScopedLock lock(getMutex());
        if (mFinished.empty())
            return false;
        entry = std::move(mFinished.front());
        mFinished.pop_front();
    }
    // Outside the lock: the callback may ask for more reads.
    entry->mRequest.mCallback->onFileLoaded(entry->mOutcome, entry->mRequest, entry->mResult);
    return true;
}

void QxFileLoadJob::close()
{
    std::vector<std::unique_ptr<Entry>> pending;
    {
        QxScopedLock lock(getMutex());
        if (mClosed)
            return;
        mClosed = true;
        mViewer = nullptr;
        for (auto& item : mPending)
            pending.push_back(std::move(item.second));
        mPending.clear();
    }
    for (const std::unique_ptr<Entry>& entry : pending)
        entry->mRead->cancel(true);
    while (deliverOne()) {
    }
}

void QxFileLoadJob::complete(QxLoadRequest* read, int status, const unsigned char* bytes, unsigned size)
{
    QxEngine::QxViewer* viewer = nullptr;
    {
        QxScopedLock lock(getMutex());
        if (!finish(read, status, bytes, size))
            return;
        viewer = mViewer;
    }
    // Outside the lock: posted from the main thread inside the viewer's task step, the task runs at once.
    // The viewer stops its load threads before it goes, so it outlives a report made on one of them.
    if (viewer)
        viewer->postTask(new QxFileDeliveryTask(this));
}

bool QxFileLoadJob::finish(QxLoadRequest* read, int status, const unsigned char* bytes, unsigned size)
{
    auto pending = mPending.find(read);
    if (pending == mPending.end())
        return false;
    std::unique_ptr<Entry> entry = std::move(pending->second);
    mPending.erase(pending);
    QxEngine::QxBinaryBuffer* result = nullptr;
    if (status == QxResourceCallback::eLoaded) {
        entry->mOutcome = QxEngine::QxIFileLoadCallback::eLoaded;
        char* copy = new char[size > 0 ? size : 1];
        if (size > 0)
            std::memcpy(copy, bytes, size);
        result = new QxEngine::QxBinaryBuffer(copy, size, true);
    } else {
        entry->mOutcome = status == QxResourceCallback::eCancelled ? QxEngine::QxIFileLoadCallback::eCancelled
                                                                   : QxEngine::QxIFileLoadCallback::eFailed;
        result = new QxEngine::QxBinaryBuffer();
    }
    // The buffer is new and nobody else sees it until the main thread takes the entry under this lock.
    entry->mResult = result;
    mFinished.push_back(std::move(entry));
    return true;
}

unsigned QxFileLoadJob::getPendingCount()
{
    QxScopedLock lock(getMutex());
    return unsigned(mPending.size());
}
