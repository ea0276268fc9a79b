#include "application/QxResourceRequestFactory.h"

#include "application/QxUriTextureRequest.h"

namespace {

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

} // namespace

QxResourceRequestFactory::QxResourceRequestFactory(QxResourceAccessHolder* holder, QxEngine::QxViewer* viewer)
    : mHolder(holder), mViewer(viewer)
{}

QxRefPtr<QxLoadRequest> QxResourceRequestFactory::createRequest(const std::string& uri) const
{
    if (uri.empty() || startsWith(uri, "textureArchive://") || startsWith(uri, "terrainTextureArchive://") ||
        startsWith(uri, "text://"))
        return nullptr;
    return QxRefPtr<QxLoadRequest>(new QxUriTextureRequest(uri, mHolder, mViewer));
}
