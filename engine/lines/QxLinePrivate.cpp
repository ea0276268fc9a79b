/*
 * Changes a line after it was built and answers position queries on it. Texture and speed changes
 * collect the visuals under the line's node each time: a texture goes to all of them, the scroller
 * to the first one only. The members record what is in use, so a texture no sampler took is not
 * kept, and an unchanged speed returns early.
 */
#include "lines/QxLinePrivate.h"

#include "foundation/QxPositionToolbox.h"
#include "hosts/QxHandleHost.h"
#include "lines/QxLinePath.h"
#include "objects/QxIconTextureVisitor.h"
#include "objects/QxLine.h"
#include "objects/QxLineDescriptor.h"
#include "objects/QxTextureMatrixAnimation.h"
#include "objects/QxVisual.h"
#include "renderer/QxITexture.h"
#include "scene/QxCollectVisitor.h"
#include "textures/QxTextureBinding.h"
#include "threads/QxThreadRole.h"

#include <cmath>

namespace {

// Speeds smaller than this leave the texture still.
constexpr float scSlowestSpeed = 0.001f;

} // namespace

namespace Qx3DModule {

QxLinePrivate::QxLinePrivate(QxLine* owner, const ::QxRefPtr<::QxSpatial>& node, QxEngine::QxHandleHost* engine,
                             const QxEngine::QxRefPtr<QxLineDescriptor>& descriptor,
                             const ::QxRefPtr<QxLinePath>& path, QxAlphaNode* alphaNode)
    : QxGeometryPrivate(owner, node, engine, !descriptor->mID.empty(), descriptor->mNotifyPOISelectedOnClick),
      mDescriptor(descriptor), mTexture(descriptor->mTexture),
      mTextureAnimationSpeed(descriptor->mTextureAnimationSpeed), mPath(path)
{
    setAlphaNode(alphaNode);
    // As the ribbon builder does with the speed it is given: only a ribbon drawn with a texture scrolls.
    if (mPath && mTexture && mTextureAnimationSpeed != 0.0f)
        scroll(mTextureAnimationSpeed);
}

QxLinePrivate::~QxLinePrivate()
{
    mScroller = nullptr;
    mPath = nullptr;
    mTexture = nullptr;
    mDescriptor = nullptr;
}

QxEngine::QxConstRefPtr<QxLineDescriptor> QxLinePrivate::getDescriptor() const
{
    return mDescriptor;
}

bool QxLinePrivate::setTexture(const QxEngine::QxRefPtr<QxEngine::QxITexture>& texture)
{
    QX_ASSERT_MAIN_THREAD();
    QxGraphicsTexture* image = QxEngine::QxTextureBinding::textureOf(texture.get());
    ::QxSpatial* node = getNode();
    if (!image || !node)
        return false;
    QxCollectVisitor collect;
    node->accept(collect);
    bool changed = false;
    for (const ::QxRefPtr<QxVisual>& visual : collect.getVisuals()) {
        QxIconTextureVisitor visitor(image);
        visual->accept(visitor);
        changed = visitor.wasChanged() || changed;
    }
    // When no sampler took the image, the recorded texture stays the one still being drawn.
    if (!changed)
        return false;
    requestRedraw();
    mTexture = texture;
    return true;
}

void QxLinePrivate::setTextureAnimationSpeed(float speed)
{
    QX_ASSERT_MAIN_THREAD();
    // The negated comparison sends NaN to 0 as well. The size is tested, so 0.0005 becomes 0 while
    // -0.5 passes and later gives a negative period.
    if (!(std::fabs(speed) >= scSlowestSpeed))
        speed = 0.0f;
    if (speed == mTextureAnimationSpeed)
        return;
    scroll(speed);
    mTextureAnimationSpeed = speed;
}

void QxLinePrivate::scroll(float speed)
{
    ::QxSpatial* node = getNode();
    if (!node)
        return;
    QxCollectVisitor collect;
    node->accept(collect);
    if (collect.getVisuals().empty())
        return;
    QxVisual& visual = *collect.getVisuals().front();
    if (speed == 0.0f) {
        // The callback is removed while the scroller is still referenced, since the visual needs
        // the pointer to find it.
        if (mScroller)
            visual.removeUpdateCallback(mScroller.get());
        mScroller = nullptr;
        return;
    }
    // Speed 0 has returned above, so the division is defined. A texture length of 8 at speed 2
    // takes 4 seconds per repeat.
    const double period = static_cast<double>(mDescriptor->mTextureLength / speed);
    // An existing scroller is retimed instead of joined by a second one, so the visual carries at
    // most one from this line.
    if (mScroller) {
        mScroller->setPeriod(period);
        return;
    }
    mScroller =
        new QxTextureMatrixAnimation(QxTextureMatrixAnimation::eTimeTranslate, period, QxVec3f(0.0f, 1.0f, 0.0f));
    visual.addUpdateCallback(mScroller.get());
}

QxEngine::QxPosition QxLinePrivate::getInterpolatedPosition(float t) const
{
    if (!mPath || mPath->getFrames().empty())
        return QxEngine::QxPosition();
    // Fractions outside 0 to 1, and NaN, count as 0: 1.5 gives the start of the path, not its end.
    // On a path of length 40, 0.25 reads the frame at distance 10.
    if (!(t >= 0.0f && t <= 1.0f))
        t = 0.0f;
    const QxLinePathFrame frame = mPath->getFrameAt(t * mPath->getLength());
    QxEngine::QxPositionToolbox* toolbox = getEngine() ? getEngine()->getPositionToolbox() : nullptr;
    // The path is held in scene coordinates, so the result is labelled with the scene's system, or
    // with none when there is no toolbox.
    return QxEngine::QxPosition(frame.mPosition.x(), frame.mPosition.y(), frame.mPosition.z(),
                                toolbox ? toolbox->getSceneSRS() : nullptr);
}

} // namespace Qx3DModule
