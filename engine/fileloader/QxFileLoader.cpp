/*
 * Loads files as byte buffers in two ways: load() returns the bytes directly, while loadAsync()
 * posts the read to a QxFileLoadJob and returns a handle that can cancel it. Both return null for
 * an empty path, a closed loader or a missing viewer. The job is created by the first accepted
 * asynchronous request and shared by later ones.
 */
#include "application/QxFileLoader.h"

#include "application/QxEngineImpl.h"
#include "application/QxFileLoadHandle.h"
#include "application/QxViewer.h"
#include "application/loading/QxFileAccess.h"
#include "application/loading/QxLoadRequest.h"
#include "archivemanager/QxArchiveManager.h"
#include "buffers/QxDataBuffer.h"
#include "fileloader/QxFileLoadJob.h"
#include "foundation/QxBinaryBuffer.h"
#include "foundation/QxRefPtr.h"

#include <cstring>

namespace QxEngine {

struct QxFileLoader::Reads
{
    ::QxRefPtr<QxFileLoadJob> mJob;
};

QxFileLoader::QxFileLoader(QxEngineImpl* engine) : mEngine(engine), mReads(new Reads) {}

QxFileLoader::~QxFileLoader()
{
    close();
}

void QxFileLoader::close()
{
    // Set before job->close(), which runs the callbacks of finished reads: a load() or loadAsync()
    // made from one of them then returns null.
    mClosed = true;
    if (!mReads->mJob)
        return;
    ::QxRefPtr<QxFileLoadJob> job = std::move(mReads->mJob);
    job->close();
}

QxRefPtr<QxBinaryBuffer> QxFileLoader::load(const std::string& path)
{
    QxViewer* viewer = mEngine ? mEngine->getViewer() : nullptr;
    if (path.empty() || mClosed || !viewer || !viewer->getArchiveManager())
        return nullptr;
    ::QxRefPtr<QxDataBuffer> data = new QxDataBuffer();
    if (!loadResource(path, data.get(), viewer->getArchiveManager()->getResourceAccess(), false))
        return nullptr;
    const unsigned size = data->getSize();
    // Allocates at least one byte, so an empty file still yields a buffer, of size 0, rather than
    // the null of a failed load.
    char* copy = new char[size > 0 ? size : 1];
    if (size > 0)
        std::memcpy(copy, data->getData(), size);
    return new QxBinaryBuffer(copy, size, true);
}

QxRefPtr<QxFileLoadHandle> QxFileLoader::loadAsync(const QxFileLoadRequest& request)
{
    QxViewer* viewer = mEngine ? mEngine->getViewer() : nullptr;
    if (!request.mCallback || request.mPath.empty() || mClosed || !viewer || !viewer->getLoadQueue())
        return nullptr;
    if (!mReads->mJob)
        mReads->mJob = new QxFileLoadJob(viewer);
    ::QxRefPtr<QxLoadRequest> read = mReads->mJob->post(request);
    if (!read)
        return nullptr;
    return new QxFileLoadHandle(mReads->mJob.get(), read.get());
}

} // namespace QxEngine
