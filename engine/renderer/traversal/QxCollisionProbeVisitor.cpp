/*
 * Ranks the surfaces a probe finds by the size of their visual's layout cell, then by height.
 * apply sets mPriority before handing over to the base visitor, and addHit stamps each hit with
 * that value and keeps the better one. The order matters: a hit reported before mPriority is set
 * would carry the previous visual's rank.
 */
#include "renderer/traversal/QxCollisionProbeVisitor.h"

#include "bounds/QxBoundingBox.h"
#include "objects/QxVisual.h"
#include "tiles/QxQuadtreeLayout.h"
#include "tiles/QxTileContext.h"

#include <cfloat>
#include <memory>

QxCollisionProbeVisitor::QxCollisionProbeVisitor(const QxVec3f& point, const std::set<std::uint32_t>& tags,
                                                 const QxSpatialTag& layoutTag, bool acceptBackFaces)
    : QxProbeVisitor(point, tags), mAcceptBackFaces(acceptBackFaces), mHitPriority(FLT_MAX), mPriority(FLT_MAX),
      mLayoutTag(layoutTag)
{}

QxCollisionProbeVisitor::~QxCollisionProbeVisitor() = default;

// The priority follows every visual with a model and a cell, whether or not its tags let it be tested.
void QxCollisionProbeVisitor::apply(QxVisual& visual)
{
    if (!visual.getModel())
        return;
    const QxSpatialContext* context = mLayoutTag.isValid() ? visual.getContext(mLayoutTag) : nullptr;
    const QxTileContext* tile = context ? context->asTileContext() : nullptr;
    if (tile && tile->getLayout()) {
        const std::unique_ptr<QxBoundingBox> cell(tile->getLayout()->computeTileBound(tile->getIndex()));
        if (cell)
            mPriority = 2.0f * cell->getExtent()[0];
    }
    QxProbeVisitor::apply(visual);
}

void QxCollisionProbeVisitor::addHit(bool, float height)
{
    // Against a kept hit of priority 32 at height 5, priority 16 at height 9 wins, priority 32 at
    // height 4 wins, and priority 64 at height 1 loses.
    if (mHasHit && !(mHitPriority > mPriority || (mHitPriority == mPriority && mHitHeight > height)))
        return;
    mHasHit = true;
    mHitHeight = height;
    mHitPriority = mPriority;
}
