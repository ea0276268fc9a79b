/*
 * Collects animated material values in six targets and pushes them to the render batches only on
 * updates where at least one has changed. Installation puts the targets on the node, where
 * animation channels find them by name, and adds a callback that polls their changed flags. When
 * one is set, the callback runs apply, which sends a visitor through the subtree and then resets
 * the flags.
 */
#include "animation/QxAnimatableMaterial.h"

#include "animation/QxAnimatableMaterialVisitor.h"
#include "animation/QxFloatAnimationTarget.h"
#include "animation/QxVec4AnimationTarget.h"

QxContextUpdateCallback::QxContextUpdateCallback(QxAnimatableMaterial* context) : mContext(context) {}

QxContextUpdateCallback::~QxContextUpdateCallback() = default;

void QxContextUpdateCallback::notifyUpdateBound(QxSpatial::CallbackType, QxSpatial*, QxNodeVisitor*) {}

void QxContextUpdateCallback::notifyUpdate(QxSpatial::CallbackType type, QxSpatial* spatial, QxUpdateVisitor*)
{
    if (type == QxSpatial::eUpdateCallback && mContext->isChanged())
        mContext->apply(spatial);
}

QxAnimatableMaterial::QxAnimatableMaterial()
    : mAmbient(new QxVec4AnimationTarget()), mDiffuse(new QxVec4AnimationTarget()),
      mSpecular(new QxVec4AnimationTarget()), mEmission(new QxVec4AnimationTarget()),
      mShininess(new QxFloatAnimationTarget()), mTexEnvCombine(new QxFloatAnimationTarget())
{}

// Each target is duplicated, so animating the copy leaves the original alone. mCallback stays
// null: the copy belongs to no node until it is installed itself.
QxAnimatableMaterial::QxAnimatableMaterial(const QxAnimatableMaterial& other)
    : QxSpatialContext(), mAmbient(new QxVec4AnimationTarget(*other.mAmbient)),
      mDiffuse(new QxVec4AnimationTarget(*other.mDiffuse)), mSpecular(new QxVec4AnimationTarget(*other.mSpecular)),
      mEmission(new QxVec4AnimationTarget(*other.mEmission)),
      mShininess(new QxFloatAnimationTarget(*other.mShininess)),
      mTexEnvCombine(new QxFloatAnimationTarget(*other.mTexEnvCombine))
{}

QxAnimatableMaterial::~QxAnimatableMaterial() = default;

QxSpatialContext* QxAnimatableMaterial::clone() const
{
    return new QxAnimatableMaterial(*this);
}

void QxAnimatableMaterial::install(QxSpatial* spatial, const QxSpatialTag&)
{
    if (!spatial)
        return;
    // The callback holds a counted reference to this context, while the context keeps only a plain
    // pointer back, so the two don't form a counted cycle.
    mCallback = new QxContextUpdateCallback(this);
    spatial->addUpdateCallback(mCallback);
    spatial->setAnimationTarget("ambient", mAmbient.get());
    spatial->setAnimationTarget("diffuse", mDiffuse.get());
    spatial->setAnimationTarget("specular", mSpecular.get());
    spatial->setAnimationTarget("emission", mEmission.get());
    spatial->setAnimationTarget("shininess", mShininess.get());
    spatial->setAnimationTarget("texEnvCombine", mTexEnvCombine.get());
}

void QxAnimatableMaterial::uninstall(QxSpatial* spatial)
{
    if (!spatial)
        return;
    if (mCallback)
        spatial->removeUpdateCallback(mCallback);
    // The node's list owned the callback, so the pointer must not be used after the removal.
    mCallback = nullptr;
    // These names must match the ones install registers, or a target would stay on the node.
    for (const char* name : {"ambient", "diffuse", "specular", "emission", "shininess", "texEnvCombine"})
        spatial->removeAnimationTarget(name);
}

void QxAnimatableMaterial::apply(QxSpatial* spatial)
{
    if (spatial) {
        QxAnimatableMaterialVisitor visitor(*this);
        spatial->accept(visitor);
    }
    // Cleared only after the traversal, because the visitor reads these flags at every batch. They
    // are cleared for a null spatial as well, which drops the pending change.
    mAmbient->clearChanged();
    mDiffuse->clearChanged();
    mSpecular->clearChanged();
    mEmission->clearChanged();
    mShininess->clearChanged();
    mTexEnvCombine->clearChanged();
}

bool QxAnimatableMaterial::isChanged() const
{
    return mAmbient->isChanged() || mDiffuse->isChanged() || mSpecular->isChanged() || mEmission->isChanged() ||
           mShininess->isChanged() || mTexEnvCombine->isChanged();
}
