#pragma once

#include "application/loading/QxLoadRequest.h"
#include "foundation/QxRefPtr.h"

#include <string>

class QxGraphicsTexture;
class QxTextLayout;

namespace QxEngine {
class QxSceneHost;
}

// Renders the texture of a "text" URL: the URL's path is the text and its query key "outline" asks for
// outlined text (QxTextLabelManager::renderText). Text labels make one for each texture they create; the
// viewer makes one at the end of a frame for any drawn texture of that scheme that has no image and no job.
//
// Life: the job is its texture's load job from construction (not loading). A frame that draws the texture
// queues the job; run() (load thread) renders into a new texture of the job's own, never into the target,
// which frames may be drawing, and hands the job to the archive manager; complete() (main thread) has the
// target take the image (QxGraphicsTexture::takeImage), clears its job and loading flag and asks for a
// frame. A text that cannot be rendered (no font) leaves the target without image, marked failed.
//
// The target is not counted (it holds the job, and a label may drop it before any frame draws it): the
// texture cancels its job when it is destroyed, which is what makes the raw pointer safe; both happen on
// the main thread, where the target is used. The precomputed layout is only read (under the manager's
// mutex), and only when it still matches the URL's text, outline flag and the loaded font.
class QxTextTextureJob : public QxLoadRequest
{
public:
    // The texture's file name is the URL. The viewer must outlive the job's run; the layout may be null.
    QxTextTextureJob(QxEngine::QxSceneHost* viewer, QxGraphicsTexture* texture, QxTextLayout* layout = nullptr);
    ~QxTextTextureJob() override;

    void run() override;
    void complete() override;
    int getKind() const override { return eText; }
    float getPriority() const override { return 0.0f; }
    // Any thread. The target, when there still is one, is detached (no job, not loading), so that a later
    // frame asks for its text again.
    void cancel(bool remove) override;
    const char* getTypeName() const override { return "text"; }

    const std::string& getUrl() const { return mUrl; }
    QxTextLayout* getLayout() const { return mLayout.get(); }
    // True once run() rendered the text.
    bool isRendered() const { return mRendered; }

private:
    QxEngine::QxSceneHost* mViewer;
    const std::string mUrl;
    const QxRefPtr<QxTextLayout> mLayout;
    // Under the request's mutex.
    QxGraphicsTexture* mTarget;
    QxRefPtr<QxGraphicsTexture> mImage;
    std::atomic<bool> mRendered{false};
};
