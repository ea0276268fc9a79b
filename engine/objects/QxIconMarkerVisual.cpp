/*
 * Keeps the icon, scale and colour of a marker and pushes each change into the quad's node. Icon
 * and scale changes both end in applyScale, because the quad's shape depends on the two together,
 * while the colour goes through an animation target.
 */
#include "objects/QxIconMarkerVisual.h"

#include "animation/QxAnimationTarget.h"
#include "objects/QxIconTextureVisitor.h"
#include "renderer/QxITexture.h"
#include "scene/QxSpatial.h"
#include "textures/QxTextureBinding.h"
#include "threads/QxThreadRole.h"
#include "transforms/QxTransform.h"

QxIconMarkerVisual::QxIconMarkerVisual(QxEngine::QxSceneHost* viewer, QxSpatial* iconNode,
                                       const QxEngine::QxRefPtr<QxEngine::QxITexture>& icon, float scale,
                                       const QxEngine::QxColor& color)
    : QxNodeOwner(viewer), mIconNode(iconNode), mIcon(icon), mScale(scale), mColor(color)
{
    applyScale();
}

QxIconMarkerVisual::~QxIconMarkerVisual()
{
    mIconNode = nullptr;
    mIcon = nullptr;
}

bool QxIconMarkerVisual::setIcon(const QxEngine::QxRefPtr<QxEngine::QxITexture>& icon)
{
    QX_ASSERT_MAIN_THREAD();
    QxGraphicsTexture* texture = QxEngine::QxTextureBinding::textureOf(icon.get());
    if (!mIconNode || !texture)
        return false;
    QxIconTextureVisitor visitor(texture);
    mIconNode->accept(visitor);
    // The icon is replaced only after a sampler took its texture, so a refused icon leaves getIcon
    // and the proportions as they were.
    if (!visitor.wasChanged())
        return false;
    mIcon = icon;
    applyScale();
    return true;
}

void QxIconMarkerVisual::setScale(float scale)
{
    QX_ASSERT_MAIN_THREAD();
    if (scale == mScale)
        return;
    mScale = scale;
    applyScale();
}

void QxIconMarkerVisual::setColor(const QxEngine::QxColor& color)
{
    QX_ASSERT_MAIN_THREAD();
    mColor = color;
    QxAnimationTarget* target = mIconNode ? mIconNode->getAnimationTarget("color") : nullptr;
    if (!target)
        return;
    target->setValue(QxAnimationValue::fromVec4(QxVec4f(color.mRed, color.mGreen, color.mBlue, color.mAlpha)));
    requestRedraw();
}

void QxIconMarkerVisual::applyScale()
{
    if (!mIcon || !mIconNode)
        return;
    const int width = mIcon->getWidth();
    const int height = mIcon->getHeight();
    float x = mScale;
    float y = mScale;
    // With scale 2, a 64 x 32 icon keeps x = 2 and gets y = 2 * 32 / 64 = 1; a 32 x 64 icon gets x
    // = 1 and y = 2. A square icon keeps 2 on both axes.
    if (width > 0 && height > 0 && width > height)
        y = mScale * float(height) / float(width);
    else if (width > 0 && height > 0 && width < height)
        x = mScale * float(width) / float(height);
    mIconNode->editLocalTransform().setScale(QxVec3f(x, y, 1.0f));
    // The world transform depends on the local one just edited, so it has to be marked stale.
    mIconNode->setWorldTransformDirty(true, true);
    requestRedraw();
}
