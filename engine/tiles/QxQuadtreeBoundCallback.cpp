#include "tiles/QxQuadtreeBoundCallback.h"

#include "bounds/QxBoundingBox.h"
#include "tiles/QxPagedLOD.h"
#include "tiles/QxQuadtreeLayout.h"
#include "tiles/QxTileContext.h"
#include "transforms/QxTransform.h"

void QxQuadtreeBoundCallback::notifyUpdateBound(QxSpatial::CallbackType type, QxSpatial* spatial, QxNodeVisitor*)
{
    QxPagedLOD* paged = spatial ? spatial->asPagedLOD() : nullptr;
    if (type != QxSpatial::eUpdateBoundCallback || !paged || !paged->getBound())
        return;
    const QxTileContext* tile = paged->getTileContext();
    if (!tile || !tile->getLayout())
        return;
    QxRefPtr<QxBoundingBox> box(tile->getLayout()->computeTileBound(tile->getIndex()));
    // The tile box is in the node's own frame; the bound is in its parent's while it follows the local
    // transform.
    if (paged->getBoundFollowsLocalTransform())
        box->transform(paged->getLocalTransform());
    paged->getBound()->expand(*box);
}
