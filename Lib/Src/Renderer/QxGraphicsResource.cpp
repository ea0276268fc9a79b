#include "Renderer/QxGraphicsResource.h"

namespace QxEngine {

QxGraphicsResource::QxGraphicsResource(const std::string& fileName) : mKind(eKindFile), mFileName(fileName) {}

QxGraphicsResource::QxGraphicsResource(const QxRefPtr<QxDataBuffer>& data)
    : mData(data), mSize(data ? int(data->getSize()) : 0)
{}

} // namespace QxEngine
