/*
 * Loads one image part of a layer's library into a texture in two steps. run() loads and decodes
 * the part into mImage, then hands the request to the archive manager; complete() moves the image
 * into the target texture and binds it to the waiting spatials. The request's mutex guards the
 * layer, texture and image, which cancel() may empty between or during these steps.
 */
#include "scene/QxSimpleLayerTextureRequest.h"

#include "Renderer/QxTexture2D.h"
#include "archive/QxArchiveManager.h"
#include "archive/QxArchiveManagerHost.h"
#include "archive/QxByteArray.h"
#include "archive/QxClassType.h"
#include "foundation/QxDataBuffer.h"
#include "foundation/QxScopedLock.h"
#include "scene/QxRealArchive.h"
#include "scene/QxSimpleLayer.h"

// A layer named "roads" gives "simple_roads_tex", a null layer "simple__tex"; the id is not part
// of the name.
QxSimpleLayerTextureRequest::QxSimpleLayerTextureRequest(QxSimpleLayer* layer, uint32_t id,
                                                         QxGraphicsTexture* texture)
    : mLayer(layer), mId(id), mTexture(texture), mName("simple_" + (layer ? layer->getName() : "") + "_tex")
{}

QxSimpleLayerTextureRequest::~QxSimpleLayerTextureRequest() = default;

void QxSimpleLayerTextureRequest::run()
{
    QxRefPtr<QxSimpleLayer> layer;
    QxRefPtr<QxGraphicsTexture> texture;
    {
        // The local references keep layer and texture alive during the slow load, even if cancel()
        // empties the members meanwhile.
        QxScopedLock lock(getMutex());
        layer = mLayer;
        texture = mTexture;
    }
    if (!layer)
        return;
    QxRealArchive* library = layer->getLibrary();
    if (!isCancelled() && library && texture) {
        std::string failure;
        QxRefPtr<QxObject> part = library->loadPart(mId, &failure);
        if (part && !part->getType()->isKindOf("QxByteArray"))
            failure = "it holds no image";
        if (!failure.empty() && !isCancelled())
            library->reportPartFailure(mId, failure);
        if (part && part->getType()->isKindOf("QxByteArray")) {
            const auto* array = static_cast<const QxByteArray*>(part.get());
            if (array->getData() && array->getSize() > 0) {
                // The entry is an encoded image file: decoded here, off the main thread, into a texture
                // nobody else sees yet; complete() publishes it whole.
                QxRefPtr<QxDataBuffer> bytes(new QxDataBuffer());
                bytes->copyData(array->getData(), static_cast<unsigned>(array->getSize()));
                QxRefPtr<QxGraphicsTexture> image(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, 0, 0, 0));
                if (image->loadImage(bytes.get())) {
                    QxScopedLock lock(getMutex());
                    // Tested under the lock that cancel() takes to clear mImage: an image stored
                    // just before that is still dropped there.
                    if (!isCancelled())
                        mImage = image;
                } else if (!isCancelled()) {
                    library->reportPartFailure(mId, "its image cannot be decoded");
                }
            }
        }
    }
    // Queued after a failed load too, because complete() is what ends the loading state and marks
    // the failure.
    if (QxArchiveManager* archiveManager = layer->getArchiveManager())
        archiveManager->addLoadedObject(QxRefPtr<QxLoadRequest>(this));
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
    if (!image || !texture->takeImage(*image)) {
        texture->setLoadFailed(true);
        return;
    }
    {
        // The entry is looked up afresh: the id may be gone or hold another texture by now, and
        // then nothing is bound.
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
    QxRefPtr<QxGraphicsTexture> image;
    {
        // Moved into locals, the references are released when the function returns, after the lock
        // is let go.
        QxScopedLock lock(getMutex());
        layer = std::move(mLayer);
        texture = std::move(mTexture);
        image = std::move(mImage);
    }
    // If another request has become the texture's load job, its job and loading state are left
    // alone.
    if (texture && texture->getLoadJob() == this) {
        texture->setLoadJob(nullptr);
        texture->setLoading(false);
    }
}
