#include "labels/QxTextTextureJob.h"

#include "application/loading/QxUrl.h"
#include "archivemanager/QxArchiveManager.h"
#include "hosts/QxSceneHost.h"
#include "labels/QxTextLabelManager.h"
#include "text/QxTextLayout.h"
#include "textures/QxTexture2D.h"
#include "threads/QxScopedLock.h"

namespace {

void detach(QxGraphicsTexture* texture, QxLoadRequest* job)
{
    if (texture->getLoadJob() == job)
        texture->setLoadJob(nullptr);
    texture->setLoading(false);
}

} // namespace

QxTextTextureJob::QxTextTextureJob(QxEngine::QxSceneHost* viewer, QxGraphicsTexture* texture, QxTextLayout* layout)
    : mViewer(viewer), mUrl(texture ? texture->getFileName() : std::string()), mLayout(layout), mTarget(texture)
{
    if (texture) {
        texture->setLoadJob(this);
        texture->setLoading(false);
    }
}

QxTextTextureJob::~QxTextTextureJob() = default;

void QxTextTextureJob::run()
{
    if (isCancelled())
        return;
    const QxUrl url(mUrl);
    const std::string& text = url.getPath();
    const bool outline = url.getQuery().count("outline") != 0;
    QxTextLabelManager* manager = mViewer ? mViewer->getTextLabelManager() : nullptr;
    QxRefPtr<QxTexture2D> image(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, 0, 0, 0));
    bool rendered = false;
    if (manager) {
        // renderText lays the text out again when the layout no longer fits the loaded font.
        if (mLayout && mLayout->getText() == text && mLayout->isOutline() == outline)
            rendered = manager->renderText(*mLayout, image.get());
        else
            rendered = manager->renderText(text, outline, image.get());
    }
    if (rendered) {
        mRendered = true;
        QxScopedLock lock(getMutex());
        if (!isCancelled())
            mImage = image.get();
    }
    if (!isCancelled() && mViewer)
        mViewer->getArchiveManager()->addLoadedObject(QxRefPtr<QxLoadRequest>(this));
}

void QxTextTextureJob::complete()
{
    // Detaching may drop the target's reference, the last one but the caller's.
    const QxRefPtr<QxLoadRequest> keep(this);
    QxGraphicsTexture* target = nullptr;
    QxRefPtr<QxGraphicsTexture> image;
    {
        QxScopedLock lock(getMutex());
        target = mTarget;
        image = std::move(mImage);
        mTarget = nullptr;
    }
    // The viewer may hand the job back twice (from the end of a frame too): the second is a no-op.
    if (!target || target->getLoadJob() != this)
        return;
    if (!image || !target->takeImage(*image))
        target->setLoadFailed(true);
    detach(target, this);
    if (mViewer)
        mViewer->requestRedraw(true);
}

void QxTextTextureJob::cancel(bool remove)
{
    const QxRefPtr<QxLoadRequest> keep(this);
    QxLoadRequest::cancel(remove);
    QxGraphicsTexture* target = nullptr;
    QxRefPtr<QxGraphicsTexture> image;
    {
        QxScopedLock lock(getMutex());
        target = mTarget;
        image = std::move(mImage);
        mTarget = nullptr;
    }
    // A target being destroyed has already let its job go, so it is not touched here.
    if (target && target->getLoadJob() == this)
        detach(target, this);
}
