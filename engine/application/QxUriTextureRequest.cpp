/*
 * Loads a picture on the load thread and publishes it to its target texture on the main thread.
 * run() decodes into a private image, stores it in mImage under the mutex and queues the request
 * with the archive manager; complete() later moves that image into the target and detaches it.
 * cancel() may cut in between, so the steps in run() ask isCancelled() again before they store,
 * report or hand back.
 */
#include "application/QxUriTextureRequest.h"

#include "application/QxViewer.h"
#include "application/loading/QxFileAccess.h"
#include "archivemanager/QxArchiveManager.h"
#include "buffers/QxDataBuffer.h"
#include "foundation/QxInputLimits.h"
#include "textures/QxTexture2D.h"
#include "threads/QxScopedLock.h"

QxUriTextureRequest::QxUriTextureRequest(const std::string& uri, QxResourceAccessHolder* holder,
                                         QxEngine::QxViewer* viewer)
    : mUri(uri), mHolder(holder), mViewer(viewer)
{}

QxUriTextureRequest::~QxUriTextureRequest() = default;

void QxUriTextureRequest::setTexture(QxGraphicsTexture* texture)
{
    QxScopedLock lock(getMutex());
    mTexture = texture;
}

QxRefPtr<QxGraphicsTexture> QxUriTextureRequest::getTexture()
{
    QxScopedLock lock(getMutex());
    // The caller gets a reference of its own, taken under the lock, so the texture outlives a
    // cancel() that clears mTexture right afterwards.
    return mTexture;
}

void QxUriTextureRequest::run()
{
    QxRefPtr<QxGraphicsTexture> texture = getTexture();
    if (isCancelled() || !texture)
        return;
    const std::string use = texture->getPictureUse();
    const uint64_t maxPixels = texture->getMaxPixels();
    std::string problem;
    QxRefPtr<QxDataBuffer> bytes(new QxDataBuffer());
    if (QxEngine::loadResource(mUri, bytes.get(), mHolder, false)) {
        // Stays true even when the picture is then refused or does not decode.
        mLoaded = true;
        uint32_t width = 0, height = 0;
        // Frames may draw the target meanwhile: the image is decoded into a texture nobody else sees yet.
        QxRefPtr<QxGraphicsTexture> image(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, 0, 0, 0));
        // The order matters: the header's size is tested before memory goes into decoding, and the
        // budget is charged last, with the decoded image's size. The pixel product is taken in 64
        // bits, as 70000 x 70000 would not fit in 32.
        if (bytes->getSize() == 0)
            problem = "it is empty";
        else if (maxPixels != 0 && QxGraphicsTexture::readEncodedSize(bytes.get(), width, height) &&
                 uint64_t(width) * height > maxPixels)
            problem = "its " + std::to_string(width) + " x " + std::to_string(height) +
                      " pixels are more than the " + std::to_string(maxPixels) + " pixels it may have";
        else if (!image->loadImage(bytes.get()))
            problem = "it is no complete PNG or JPEG picture";
        else if (!use.empty() && mViewer && !mViewer->chargePictureBytes(mUri, uint64_t(image->getSize())))
            problem = "its " + std::to_string(image->getSize()) +
                      " bytes of pixels would take the bundle's pictures past their budget of " +
                      std::to_string(QxInputLimits::getCurrent().mBundlePictureBytes) + " bytes";
        if (problem.empty()) {
            // Cancellation is asked again under the lock that cancel() takes to clear mImage, so
            // no image is stored after that clearing.
            QxScopedLock lock(getMutex());
            if (!isCancelled())
                mImage = image;
        }
    } else {
        problem = QxArchiveManager::describeUnreadable(mUri);
    }
    if (!problem.empty() && !use.empty() && !isCancelled() && mViewer)
        mViewer->reportLoadFailure(use + " does not load from " + mUri + ": " + problem);
    // Handed back after a failure too, since complete() is what marks the texture failed and
    // detaches it.
    if (!isCancelled() && mViewer)
        mViewer->getArchiveManager()->addLoadedObject(QxRefPtr<QxLoadRequest>(this));
}

void QxUriTextureRequest::detach(QxGraphicsTexture* texture)
{
    // If another request has become the texture's job, that one stays in place.
    if (texture->getLoadJob() == this)
        texture->setLoadJob(nullptr);
    texture->setLoading(false);
}

void QxUriTextureRequest::complete()
{
    QxRefPtr<QxGraphicsTexture> texture = getTexture();
    // The viewer may hand the request back twice (from the end of a frame too): the second is a no-op.
    if (!texture || texture->getLoadJob() != this)
        return;
    QxRefPtr<QxGraphicsTexture> image;
    {
        QxScopedLock lock(getMutex());
        image = std::move(mImage);
    }
    if (!image || !texture->takeImage(*image))
        texture->setLoadFailed(true);
    detach(texture.get());
    setTexture(nullptr);
    if (mViewer)
        mViewer->requestRedraw(true);
}

void QxUriTextureRequest::cancel(bool remove)
{
    QxLoadRequest::cancel(remove);
    QxRefPtr<QxGraphicsTexture> texture = getTexture();
    if (texture)
        detach(texture.get());
    // Declared outside the locked block, so a decoded picture is freed only after the mutex is
    // released.
    QxRefPtr<QxGraphicsTexture> image;
    {
        QxScopedLock lock(getMutex());
        mTexture = nullptr;
        image = std::move(mImage);
    }
}
