/*
 * Carries a point's sizing settings as plain data on its node; attaching or detaching it does
 * nothing to the node.
 */
#include "objects/QxSizePolicyContext.h"

QxSizePolicyContext::QxSizePolicyContext(QxEngine::QxSizePolicy policy, float rectWidth, float rectHeight)
    : mBoundingRectWidth(rectWidth), mBoundingRectHeight(rectHeight), mSizePolicy(policy)
{}

void QxSizePolicyContext::setBoundingRect(float width, float height)
{
    mBoundingRectWidth = width;
    mBoundingRectHeight = height;
}

QxSpatialContext* QxSizePolicyContext::clone() const
{
    QxSizePolicyContext* copy = new QxSizePolicyContext(mSizePolicy, mBoundingRectWidth, mBoundingRectHeight);
    // The constructor leaves the scale factor at 1 and the flag set, so both are copied by hand to
    // keep the clone in the source's layout state.
    copy->mScaleFactor = mScaleFactor;
    copy->mChanged = mChanged;
    return copy;
}

void QxSizePolicyContext::install(QxSpatial*, const QxSpatialTag&) {}

void QxSizePolicyContext::uninstall(QxSpatial*) {}
