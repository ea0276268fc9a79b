/*
 * Publishes a decoded library image in two steps: deliver() leaves it in mImage, and complete()
 * moves it out and gives it to the texture that the drawables share. Members are copied or moved
 * under the request's mutex and used after it is released, so cancel() can empty them at any time.
 * The texture's load job ties the texture to one request, and is cleared only by the request it
 * names.
 */
#include "layers/QxSimpleLayerTextureRequest.h"

#include "archivemanager/QxArchiveManager.h"
#include "archivemanager/QxArchiveManagerHost.h"
#include "layers/QxSimpleLayer.h"
#include "textures/QxGraphicsTexture.h"
#include "threads/QxScopedLock.h"

// A null layer or texture passes a null archive to the base class.
QxSimpleLayerTextureRequest::QxSimpleLayerTextureRequest(QxSimpleLayer* layer, uint32_t id,
                                                         QxGraphicsTexture* texture)
    : QxArchiveEntryRequest(layer && texture ? layer->getLibrary() : nullptr, id), mLayer(layer),
      mTexture(texture), mName("simple_" + (layer ? layer->getName() : "") + "_tex")
{}

QxSimpleLayerTextureRequest::~QxSimpleLayerTextureRequest() = default;

std::string QxSimpleLayerTextureRequest::deliver(const QxObject& entry)
{
    return keepImage(entry, mImage);
}

QxArchiveManager* QxSimpleLayerTextureRequest::getArchiveManager() const
{
    QxScopedLock lock(getMutex());
    return mLayer ? mLayer->getArchiveManager() : nullptr;
}

void QxSimpleLayerTextureRequest::complete()
{
    QxRefPtr<QxSimpleLayer> layer;
    QxRefPtr<QxGraphicsTexture> texture;
    QxRefPtr<QxGraphicsTexture> image;
    {
        QxScopedLock lock(getMutex());
        layer = mLayer;
        texture = mTexture;
        image = std::move(mImage);
    }
    if (isCancelled() || !layer || !texture)
        return;
    if (texture->getLoadJob() == this)
        texture->setLoadJob(nullptr);
    texture->setLoading(false);
    // A missing image and one that the texture does not take end the same way, before any drawable
    // is touched.
    if (!image || !texture->takeImage(*image)) {
        texture->setLoadFailed(true);
        return;
    }
    {
        QxScopedLock lock(&layer->getTextureMutex());
        auto found = layer->getTextureEntries().find(getEntry());
        // The entry may have gone or hold another texture by now, so binding needs both the id and
        // the texture to match.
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
    QxArchiveEntryRequest::cancel(remove);
    QxRefPtr<QxSimpleLayer> layer;
    QxRefPtr<QxGraphicsTexture> texture;
    QxRefPtr<QxGraphicsTexture> image;
    {
        QxScopedLock lock(getMutex());
        layer = std::move(mLayer);
        texture = std::move(mTexture);
        image = std::move(mImage);
    }
    // A load started later by another request keeps its job and loading state.
    if (texture && texture->getLoadJob() == this) {
        texture->setLoadJob(nullptr);
        texture->setLoading(false);
    }
}
