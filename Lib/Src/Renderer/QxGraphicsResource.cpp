/*
 * Base of resources that start either as a file name, with no bytes yet, or as bytes in memory.
 */
#include "Renderer/QxGraphicsResource.h"

#include "application/loading/QxLoadRequest.h"

namespace QxEngine {

QxGraphicsResource::QxGraphicsResource() = default;

QxGraphicsResource::QxGraphicsResource(const std::string& fileName) : mKind(eKindFile), mFileName(fileName) {}

QxGraphicsResource::QxGraphicsResource(const QxRefPtr<QxDataBuffer>& data)
    : mData(data), mSize(data ? int(data->getSize()) : 0)
{}

QxGraphicsResource::~QxGraphicsResource() = default;

// Keeps the size in step with the data, 0 for null, and clears an earlier load failure. The kind
// stays unchanged.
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
