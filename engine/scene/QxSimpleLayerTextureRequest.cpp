#include "scene/QxSimpleLayerTextureRequest.h"

#include "Renderer/QxByteArray.h"
#include "Renderer/QxGraphicsTexture.h"
#include "archive/QxArchiveManager.h"
#include "archive/QxArchiveManagerHost.h"
#include "archive/QxClassType.h"
#include "foundation/QxDataBuffer.h"
#include "foundation/QxScopedLock.h"
#include "scene/QxRealArchive.h"
#include "scene/QxSimpleLayer.h"

QxSimpleLayerTextureRequest::QxSimpleLayerTextureRequest(QxSimpleLayer* layer, uint32_t id,
                                                         QxGraphicsTexture* texture)
    : mLayer(layer), mId(id), mTexture(texture), mName("simple_" + (layer ? layer->getName() : "") + "_tex")
{}

QxSimpleLayerTextureRequest::~QxSimpleLayerTextureRequest() = default;

void QxSimpleLayerTextureRequest::run()
{
    QxRefPtr<QxSimpleLayer> layer;
    {
        QxScopedLock lock(getMutex());
        layer = mLayer;
    }
    if (!layer)
        return;
    QxRealArchive* library = layer->getLibrary();
    if (!isCancelled() && library) {
        QxRefPtr<QxObject> part = library->loadPart(mId);
        if (part && part->getType()->isKindOf("QxByteArray")) {
            const auto* array = static_cast<const QxByteArray*>(part.get());
            if (array->getData() && array->getSize() > 0) {
                QxRefPtr<QxDataBuffer> bytes(new QxDataBuffer());
                bytes->copyData(array->getData(), static_cast<unsigned>(array->getSize()));
                QxScopedLock lock(getMutex());
                if (!isCancelled())
                    mBytes = bytes;
            }
        }
    }
    if (QxArchiveManager* archiveManager = layer->getArchiveManager())
        archiveManager->addLoadedObject(QxRefPtr<QxLoadRequest>(this));
}

void QxSimpleLayerTextureRequest::complete()
{
    QxRefPtr<QxSimpleLayer> layer;
    QxRefPtr<QxGraphicsTexture> texture;
    QxRefPtr<QxDataBuffer> bytes;
    {
        QxScopedLock lock(getMutex());
        layer = mLayer;
        texture = mTexture;
        bytes = mBytes;
    }
    if (isCancelled() || !layer || !texture)
        return;
    // The texture may be bound to drawn tiles already: it changes here, on the main thread, never while
    // a load thread reads the library.
    if (bytes)
        texture->setData(bytes);
    if (texture->getLoadJob() == this)
        texture->setLoadJob(nullptr);
    if (!bytes)
        return;
    {
        QxScopedLock lock(&layer->getTextureMutex());
        auto found = layer->getTextureEntries().find(mId);
        if (found != layer->getTextureEntries().end() && found->second.mTexture == texture) {
            QxSimpleLayer::TextureEntry& entry = found->second;
            for (const QxRefPtr<QxSpatial>& spatial : entry.mSpatials)
                layer->bindTileTexture(spatial.get(), entry);
        }
    }
    QxArchiveManager* archiveManager = layer->getArchiveManager();
    if (QxArchiveManagerHost* host = archiveManager ? archiveManager->getHost() : nullptr)
        host->requestRedraw(false);
}

void QxSimpleLayerTextureRequest::cancel(bool remove)
{
    QxLoadRequest::cancel(remove);
    QxRefPtr<QxSimpleLayer> layer;
    QxRefPtr<QxGraphicsTexture> texture;
    QxRefPtr<QxDataBuffer> bytes;
    {
        QxScopedLock lock(getMutex());
        layer = std::move(mLayer);
        texture = std::move(mTexture);
        bytes = std::move(mBytes);
    }
    if (texture && texture->getLoadJob() == this)
        texture->setLoadJob(nullptr);
}
