#include "objects/QxAnchorTransformer.h"

#include "scene/QxSpatialCallback.h"

QxAnchorTransformer::QxAnchorTransformer(QxEngine::QxAnchorMode mode) : mAnchorMode(mode) {}

QxAnchorTransformer::~QxAnchorTransformer() = default;

QxVec3f QxAnchorTransformer::computeOffset(const QxBoundingBox& box, QxEngine::QxAnchorMode mode)
{
    if (!box.isValid() || box.isInfinite() || mode < QxEngine::eTopLeft || mode > QxEngine::eBottomRight)
        return QxVec3f();
    const QxVec3f min = box.getMin(), max = box.getMax(), center = box.getCenter();
    // The modes run row by row from the top left: the column picks x, the row picks y.
    const int column = mode % 3, row = mode / 3;
    const float x = column == 0 ? min[0] : column == 1 ? center[0] : max[0];
    const float y = row == 0 ? max[1] : row == 1 ? center[1] : min[1];
    return QxVec3f(-x, -y, 0.0f);
}

void QxAnchorTransformer::takeOffset()
{
    const QxVec3f offset = computeOffset(mBox, mAnchorMode);
    if (offset == mOffset.getTranslation())
        return;
    mOffset.setTranslation(offset);
    mOffsetChanged = true;
    QxSpatialCallback::wakeUpdatePass();
}

void QxAnchorTransformer::setAnchorMode(QxEngine::QxAnchorMode mode)
{
    mAnchorMode = mode;
    takeOffset();
    mOffsetChanged = true;
    QxSpatialCallback::wakeUpdatePass();
}

bool QxAnchorTransformer::updateBound(QxBound* bound)
{
    QxBoundingBox* box = bound ? bound->asBoundingBox() : nullptr;
    if (!box || !box->isValid() || box->isInfinite())
        return false;
    if (*box != mBox)
        mBox = *box;
    takeOffset();
    box->setCenter(box->getCenter() + mOffset.getTranslation());
    return true;
}

bool QxAnchorTransformer::update(const QxTransform&, QxTransform& transform, QxUpdateVisitor*, bool force, bool)
{
    const bool changed = mOffsetChanged;
    mOffsetChanged = false;
    if (mAnchorMode == QxEngine::eCenter) {
        // The stack keeps this step's last result while no change is reported: an offset applied before
        // the switch to eCenter would stay on the node.
        const bool wasApplied = mOffsetApplied;
        mOffsetApplied = false;
        return wasApplied;
    }
    mOffsetApplied = true;
    if (changed || force)
        transform.setProduct(mOffset, transform);
    return changed;
}
