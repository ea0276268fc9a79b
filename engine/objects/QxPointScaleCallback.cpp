/*
 * Copies the size policy's fit factor to all three axes of a point's scale element during the
 * bound pass.
 */
#include "objects/QxPointScaleCallback.h"

#include "animation/QxStackedScale.h"
#include "animation/QxVec3AnimationTarget.h"
#include "objects/QxSizePolicyContext.h"

QxPointScaleCallback::QxPointScaleCallback(QxStackedScale* scaleElement, QxSizePolicyContext* sizePolicy)
    : mScaleElement(scaleElement), mSizePolicy(sizePolicy)
{}

QxPointScaleCallback::~QxPointScaleCallback() = default;

void QxPointScaleCallback::notifyUpdateBound(QxSpatial::CallbackType type, QxSpatial*, QxNodeVisitor*)
{
    if (type != QxSpatial::eUpdateBoundCallback || !mScaleElement || !mSizePolicy ||
        mSizePolicy->getSizePolicy() != QxEngine::eFitRectangle)
        return;
    QxVec3AnimationTarget* target = mScaleElement->getTarget();
    const float factor = mSizePolicy->getScaleFactor();
    const QxVec3f scale(factor, factor, factor);
    // With factor 0.5, an element at (1, 1, 1) takes (0.5, 0.5, 0.5); the next pass finds it equal
    // and writes nothing.
    if (target && !(target->getVector() == scale))
        target->setValue(QxAnimationValue::fromVec3(scale));
}

// Empty because the factor is taken over in the bound pass.
void QxPointScaleCallback::notifyUpdate(QxSpatial::CallbackType, QxSpatial*, QxUpdateVisitor*) {}
