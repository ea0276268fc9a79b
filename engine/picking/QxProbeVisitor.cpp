/*
 * Follows a vertical line through the scene graph and reports where it meets the triangles of
 * accepted visuals. World bounds cull groups and visuals first. A visual that remains has the
 * point brought into its frame, then beginVisual runs, then its triangles are walked, and each one
 * that is hit ends in addHit. The local point and the world matrix pointer are what the triangle
 * test reads, so they must be set before the walk starts.
 */
#include "picking/QxProbeVisitor.h"

#include "bounds/QxBound.h"
#include "bounds/QxBoundingBox.h"
#include "bounds/QxBoundingSphere.h"
#include "objects/QxVisual.h"
#include "scene/QxNode.h"
#include "tiles/QxQuadtreeLayout.h"
#include "tiles/QxTileContext.h"
#include "transforms/QxTransform.h"

#include <algorithm>
#include <memory>

QxProbeVisitor::QxProbeVisitor(const QxVec3f& point, const std::set<std::uint32_t>& tags)
    : QxIntersectVisitor(tags, eTraverseAllChildren), mPoint(point), mLocalPoint(point)
{}

QxProbeVisitor::~QxProbeVisitor() = default;

bool QxProbeVisitor::enter(QxNode& node)
{
    // A node without a bound is refused, just like one whose bound misses the point.
    const QxBound* bound = node.getWorldBound();
    return bound && bound->contains2D(mPoint, 0.0f);
}

void QxProbeVisitor::apply(QxVisual& visual)
{
    if (!visual.getModel() || !accepts(visual))
        return;
    const QxBound* bound = visual.getWorldBound();
    if (!bound || !bound->contains2D(mPoint, 0.0f))
        return;
    const QxTransform& world = visual.getWorldTransform();
    if (world.isIdentity()) {
        mLocalPoint = mPoint;
        mWorld = nullptr;
    } else {
        // Only the shared identity is truly const, and it was excluded above: this is the node's own
        // transform, which caches its inverse until it changes.
        const QxMatrix4f& inverse = const_cast<QxTransform&>(world).getInverseMatrix();
        const QxVector<4, float> local = inverse * QxVector<4, float>(mPoint.x(), mPoint.y(), mPoint.z(), 1.0f);
        mLocalPoint = QxVec3f(local.x() / local.w(), local.y() / local.w(), local.z() / local.w());
        mWorld = &world.getMatrix();
    }
    mVisual = &visual;
    beginVisual(visual);
    intersectGeometries(visual.getModel());
    // The pointer leads into this visual's transform, so it must not outlast the walk.
    mWorld = nullptr;
}

void QxProbeVisitor::beginVisual(QxVisual&) {}

void QxProbeVisitor::intersectTriangle(const float* a, const float* b, const float* c)
{
    // The bounding rectangle rejects most distant triangles before the costlier edge functions are
    // worked out.
    const float px = mLocalPoint.x();
    const float py = mLocalPoint.y();
    if (px < std::min({a[0], b[0], c[0]}) || px > std::max({a[0], b[0], c[0]}) ||
        py < std::min({a[1], b[1], c[1]}) || py > std::max({a[1], b[1], c[1]}))
        return;
    // Positive for corners running counter-clockwise seen from above: a surface facing up.
    const float d = (c[1] - a[1]) * (b[0] - a[0]) - (c[0] - a[0]) * (b[1] - a[1]);
    // The edge functions: each corner's weight, summing to d.
    const float wa = (py - b[1]) * (c[0] - b[0]) - (px - b[0]) * (c[1] - b[1]);
    // For corners (0, 0), (4, 0), (0, 4) and the point (1, 1), d is 16 and the weights are 8, 4
    // and 4.
    const float wb = (py - c[1]) * (a[0] - c[0]) - (px - c[0]) * (a[1] - c[1]);
    const float wc = (py - a[1]) * (b[0] - a[0]) - (px - a[0]) * (b[1] - a[1]);
    // A weight of zero passes, so a point on an edge shared by two triangles can be reported by
    // both.
    if (d > 0.0f) {
        if (wa < 0.0f || wb < 0.0f || wc < 0.0f)
            return;
    } else if (d < 0.0f && acceptsDownwardFaces()) {
        if (wa > 0.0f || wb > 0.0f || wc > 0.0f)
            return;
    } else {
        // Triangles with no area seen from above, such as vertical walls, end here too, which
        // keeps d from being zero in the division below.
        return;
    }
    // The weights have the sign of d or are zero, so the fractions are right for both facings.
    // Weights 8, 4, 4 with corner heights 0, 8, 4 give 48 / 16 = 3.
    float height = (wa * a[2] + wb * b[2] + wc * c[2]) / d;
    if (mWorld) {
        const QxMatrix4f& m = *mWorld;
        const float x = mLocalPoint.x(), y = mLocalPoint.y();
        // Only the third and fourth rows of the column-major matrix are needed, since just the
        // world z is wanted.
        const float w = m[3] * x + m[7] * y + m[11] * height + m[15];
        height = (m[2] * x + m[6] * y + m[10] * height + m[14]) / w;
    }
    addHit(d > 0.0f, height);
}

bool QxProbeVisitor::findCellSize(const QxSpatial& node, const QxSpatialTag& layoutTag, float& size)
{
    const QxSpatialContext* context = layoutTag.isValid() ? node.getContext(layoutTag) : nullptr;
    const QxTileContext* tile = context ? context->asTileContext() : nullptr;
    if (!tile || !tile->getLayout())
        return false;
    // The bound is a new object owned here; the smart pointer frees it on both ways out.
    const std::unique_ptr<QxBoundingBox> cell(tile->getLayout()->computeTileBound(tile->getIndex()));
    if (!cell)
        return false;
    size = 4.0f * cell->getExtent()[0];
    return true;
}
