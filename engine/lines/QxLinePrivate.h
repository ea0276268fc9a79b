#pragma once

#include "geometry/QxGeometryPrivate.h"

class QxLinePath;
class QxTextureMatrixAnimation;

namespace QxEngine {
class QxITexture;
}

namespace Qx3DModule {

class QxLine;
class QxLineDescriptor;

// The implementation behind a line handle: the geometry of its "lineNode" (layers, listeners, fading),
// the line's descriptor copy, the texture and scrolling speed it draws with now, and for ribbons the path
// its vertices were sampled from. Main thread only.
//
// Scrolling is a QxTextureMatrixAnimation on "lineVisual" moving the texture along the line by one repeat
// every mTextureLength / speed seconds; it is this object's own, so that no other update callback of the
// visual is ever taken for it.
class QxLinePrivate : public QxGeometryPrivate
{
public:
    // `descriptor` becomes the line's own (the builder passes a copy); texture and speed start as its.
    // A textured ribbon with a speed other than 0 scrolls from the start. `path` is null for a line strip.
    // The alpha node is the geometry's (setAlphaNode); the builder registers it on the node.
    QxLinePrivate(QxLine* owner, const ::QxRefPtr<::QxSpatial>& node, QxEngine::QxHandleHost* engine,
                  const QxEngine::QxRefPtr<QxLineDescriptor>& descriptor, const ::QxRefPtr<QxLinePath>& path,
                  QxAlphaNode* alphaNode);
    ~QxLinePrivate() override;

    virtual QxEngine::QxConstRefPtr<QxLineDescriptor> getDescriptor() const;

    const QxEngine::QxRefPtr<QxEngine::QxITexture>& getTexture() const { return mTexture; }
    // Puts the texture's image into the "sDiffuse" sampler of every batch under the node; on success asks
    // for a redraw and keeps the texture. Whether any sampler took it.
    bool setTexture(const QxEngine::QxRefPtr<QxEngine::QxITexture>& texture);
    float getTextureAnimationSpeed() const { return mTextureAnimationSpeed; }
    // A speed below 0.001 in size is 0: the scroller goes. Another speed adds it or changes its period. The
    // same speed again does nothing.
    void setTextureAnimationSpeed(float speed);
    // See QxLine::getInterpolatedPosition.
    QxEngine::QxPosition getInterpolatedPosition(float t) const;

    QxLinePath* getPath() const { return mPath.get(); }
    // The scroller on the line's visual, or null while the texture stands still.
    QxTextureMatrixAnimation* getScroller() const { return mScroller.get(); }

private:
    // Starts, retimes or (speed 0) stops the scroller of the line's visual.
    void scroll(float speed);

    QxEngine::QxRefPtr<QxLineDescriptor> mDescriptor;
    QxEngine::QxRefPtr<QxEngine::QxITexture> mTexture;
    float mTextureAnimationSpeed;
    ::QxRefPtr<QxLinePath> mPath;
    ::QxRefPtr<QxTextureMatrixAnimation> mScroller;
};

} // namespace Qx3DModule
