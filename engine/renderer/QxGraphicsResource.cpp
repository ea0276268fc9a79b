#include "renderer/QxGraphicsResource.h"

#include "application/loading/QxLoadRequest.h"

namespace QxEngine {

QxGraphicsResource::QxGraphicsResource() = default;

QxGraphicsResource::QxGraphicsResource(const std::string& fileName) : mKind(eKindFile), mFileName(fileName) {}

QxGraphicsResource::QxGraphicsResource(const QxRefPtr<QxDataBuffer>& data)
    : mData(data), mSize(data ? int(data->getSize()) : 0)
{}

QxGraphicsResource::~QxGraphicsResource()
{
    // A job that does not count its resource (a text texture's) learns here that its target is gone. It is
    // let go first, so that it finds no job on the resource to detach.
    if (QxRefPtr<QxLoadRequest> job = std::move(mLoadJob))
        job->cancel(false);
}

void QxGraphicsResource::setData(const QxRefPtr<QxDataBuffer>& data)
{
    mData = data;
    mSize = data ? int(data->getSize()) : 0;
    mLoadFailed = false;
}

void QxGraphicsResource::setLoadJob(QxLoadRequest* job)
{
    mLoadJob = job;
}

} // namespace QxEngine
