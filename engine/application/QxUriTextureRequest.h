#pragma once

#include "application/loading/QxLoadRequest.h"
#include "foundation/QxRefPtr.h"

#include <string>

class QxGraphicsTexture;
class QxResourceAccessHolder;

namespace QxEngine {
class QxViewer;
}

// Loads a texture's image from its file name: a resource path or URL. The viewer makes one at the end of
// a frame for a drawn file texture that has no image yet (QxResourceRequestFactory), sets the target
// texture, marks the texture as loading with this request as its job and queues the request.
//
// run() (load thread) reads the resource and decodes it into a new texture of the request's own, leaving
// the target alone, and hands the request back to the archive manager. complete() (main thread) has the
// target take the decoded image (QxGraphicsTexture::takeImage), clears its job and loading flag, so that
// the next frame realises it, and asks for that frame. A resource that cannot be read or decoded leaves the
// target without image and marks its load failed (QxGraphicsResource::isLoadFailed), so that frames do not
// ask for it again; it is detached all the same.
//
// A bundle picture held to a budget (QxGraphicsTexture::setPictureUse) is measured from its header before
// it is decoded: past its pixels, or past what the bundle's pictures may hold together (QxViewer::
// chargePictureBytes), it is refused undecoded. Its failures and refusals are reported as the bundle's load
// failures, naming what the picture is for, its file and why.
class QxUriTextureRequest : public QxLoadRequest
{
public:
    // The holder gives the load thread's accessors; both it and the viewer must outlive the request's run.
    QxUriTextureRequest(const std::string& uri, QxResourceAccessHolder* holder, QxEngine::QxViewer* viewer);
    ~QxUriTextureRequest() override;

    void run() override;
    void complete() override;
    int getKind() const override { return eUriTexture; }
    float getPriority() const override { return 0.0f; }
    // Abandons the request: the texture is detached and released at once.
    void cancel(bool remove) override;

    const std::string& getUri() const { return mUri; }
    // Main thread, before the request is queued.
    void setTexture(QxGraphicsTexture* texture);
    QxRefPtr<QxGraphicsTexture> getTexture();
    // True once run() read the resource.
    bool isLoaded() const { return mLoaded; }

private:
    void detach(QxGraphicsTexture* texture);

    std::string mUri;
    QxResourceAccessHolder* mHolder;
    QxEngine::QxViewer* mViewer;
    // Guarded by the request's mutex: cancel() may release them from any thread.
    QxRefPtr<QxGraphicsTexture> mTexture;
    // The image run() decoded, for complete() to publish; null when nothing could be decoded.
    QxRefPtr<QxGraphicsTexture> mImage;
    std::atomic<bool> mLoaded{false};
};
