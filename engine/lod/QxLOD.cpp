/*
 * Chooses which children a traversal visits by comparing a camera distance with one range per
 * child, stored at the child's index. For a visitor that does not want all children,
 * collectChildren() measures the distance in the node's mode, divides it by the effective LOD
 * factor and takes each child whose range contains the result, so overlapping ranges give several
 * children and gaps give none. The overrides that add, insert and remove children move the ranges
 * along with them, as a range left behind would apply to the wrong child.
 */
#include "lod/QxLOD.h"

#include "bounds/QxBound.h"
#include "camera/QxCamera2.h"
#include "scene/QxNodeVisitor.h"
#include "tiles/QxQuadtreeLayout.h"
#include "tiles/QxTileContext.h"

#include <cassert>
#include <cmath>
#include <limits>

namespace {
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// An absolute tolerance: from 16 upwards neighbouring floats lie further apart than this, so there
// only equal values count as unchanged.
constexpr float kRangeTolerance = 0.000001f;
} // namespace

QxLOD::QxLOD() = default;

QxLOD::QxLOD(const QxSpatialTag& lodTag) : mLODTag(lodTag) {}

QxLOD::QxLOD(const QxLOD& other)
    : QxNode(other), mRanges(other.mRanges), mMode(other.mMode), mLODTag(other.mLODTag),
      mLODFactor(other.mLODFactor)
{}

QxSpatial* QxLOD::clone() const
{
    return new QxLOD(*this);
}

void QxLOD::accept(QxNodeVisitor& visitor)
{
    visitor.apply(*this);
}

void QxLOD::growRanges()
{
    // Only grows the list, so ranges set ahead of their children are kept. A child without one
    // gets 0 to infinity.
    if (mRanges.size() < mChildren.size())
        mRanges.resize(mChildren.size(), QxRange(0.0f, kInfinity));
}

int QxLOD::addChild(QxSpatial* child)
{
    int index = QxNode::addChild(child);
    if (index != -1)
        growRanges();
    return index;
}

int QxLOD::addChild(QxSpatial* child, float minRange, float maxRange)
{
    int index = addChild(child);
    if (index != -1)
        mRanges[static_cast<size_t>(index)].set(minRange, maxRange);
    return index;
}

bool QxLOD::insertChild(QxSpatial* child, int index)
{
    size_t before = mChildren.size();
    // Appending ends in addChild(), which already provides the range; inserting another here would
    // leave one too many.
    if (index == -1 || index == static_cast<int>(before))
        return QxNode::insertChild(child, index); // appends through the virtual addChild
    if (!QxNode::insertChild(child, index))
        return false;
    // setRanges() may have left fewer ranges than children, and inserting past the end of the
    // vector is undefined. With 4 children, 1 range and index 3, the list is first filled to 4,
    // then the new range goes in at 3.
    if (mRanges.size() < before)
        mRanges.resize(before, QxRange(0.0f, kInfinity));
    mRanges.insert(mRanges.begin() + index, QxRange(0.0f, kInfinity));
    return true;
}

int QxLOD::removeChild(QxSpatial* child)
{
    int index = QxNode::removeChild(child);
    if (index != -1 && static_cast<size_t>(index) < mRanges.size())
        mRanges.erase(mRanges.begin() + index);
    return index;
}

QxRefPtr<QxSpatial> QxLOD::removeChildAt(int index)
{
    size_t before = mChildren.size();
    QxRefPtr<QxSpatial> removed = QxNode::removeChildAt(index);
    // The child count tells whether a child went, since the returned pointer would also be null
    // for an empty slot. A negative index becomes a huge size_t and fails the second test.
    if (mChildren.size() < before && static_cast<size_t>(index) < mRanges.size())
        mRanges.erase(mRanges.begin() + index);
    return removed;
}

void QxLOD::setRange(unsigned index, float minRange, float maxRange)
{
    assert(index < mRanges.size());
    QxRange& range = mRanges[index];
    if (std::fabs(range.getMinRange() - minRange) < kRangeTolerance &&
        std::fabs(range.getMaxRange() - maxRange) < kRangeTolerance)
        return;
    range.set(minRange, maxRange);
    setWorldBoundDirty(true, true);
}

float QxLOD::getMinRange(unsigned index) const
{
    assert(index < mRanges.size());
    return mRanges[index].getMinRange();
}

float QxLOD::getMaxRange(unsigned index) const
{
    assert(index < mRanges.size());
    return mRanges[index].getMaxRange();
}

void QxLOD::setRanges(const std::vector<QxRange>& ranges)
{
    mRanges = ranges;
    setWorldBoundDirty(true, true);
}

float QxLOD::getEffectiveLODFactor() const
{
    float factor = mLODFactor;
    // The layout of a tile context found under mLODTag overrides the node's own factor.
    if (const QxSpatialContext* context = getContext(mLODTag)) {
        const QxTileContext* tile = context->asTileContext();
        if (tile && tile->getLayout())
            factor = tile->getLayout()->getLODFactor();
    }
    // The result is used as a divisor, so zero, negative and NaN factors are replaced by 1.
    return factor > 0.0f ? factor : 1.0f;
}

QxLOD::DistanceMode QxLOD::modeFromName(const std::string& name)
{
    if (name == "eCamView")
        return eCamView;
    if (name == "eWorldAxisZ")
        return eWorldAxisZ;
    if (name == "eWorldPlaneXY")
        return eWorldPlaneXY;
    return eRealDistance;
}

float QxLOD::computeDistance(int mode, const QxCamera2* camera, const QxBound* bound)
{
    if (!camera)
        return 0.0f;
    const QxVec3f& position = camera->getPosition();
    // Handled before the bound is checked, as this mode needs the camera's height alone: z = -50
    // gives 50.
    if (mode == eWorldAxisZ)
        return std::fabs(position[2]);
    if (!bound)
        return 0.0f;
    const QxVec3f toCenter = bound->getCenter() - position;
    switch (mode) {
    case eCamView: {
        const QxVec3f direction = camera->getDirection();
        const float length = direction.length();
        // A camera without a direction has no depth axis: the distance to the centre stands in.
        if (!(length > 0.0f))
            return toCenter.length();
        // Dividing by the length allows a direction that is not normalised: (0, 0, -2) and a
        // centre offset of (3, 4, -10) give 20 / 2 = 10. The absolute value makes a centre behind
        // the camera count like one in front.
        return std::fabs(direction.dot(toCenter) / length);
    }
    case eWorldPlaneXY:
        return QxVec3f(toCenter[0], toCenter[1], 0.0f).length();
    default:
        return bound->getPointDistance(position);
    }
}

void QxLOD::collectInRange(float distance, std::vector<QxSpatial*>& list) const
{
    // Stops at the shorter list, since setRanges() accepts a list of any length; children beyond
    // it are not taken.
    for (size_t i = 0; i < mChildren.size() && i < mRanges.size(); ++i)
        if (mChildren[i] && mRanges[i].contains(distance))
            list.push_back(mChildren[i].get());
}

void QxLOD::collectChildren(QxNodeVisitor& visitor, std::vector<QxSpatial*>& list)
{
    if (visitor.getTraversalMode() == QxNodeVisitor::eTraverseAllChildren) {
        QxNode::collectChildren(visitor, list);
        return;
    }
    // A factor above 1 keeps near children longer: at factor 2 a distance of 100 is tested as 50,
    // so a range ending at 60 reaches out to 120.
    const float distance = computeDistance(mMode, visitor.getCamera(), getWorldBound()) / getEffectiveLODFactor();
    collectInRange(distance, list);
}

bool QxLOD::enter(QxNodeVisitor& visitor)
{
    return visitor.enter(*this);
}

void QxLOD::leave(QxNodeVisitor& visitor)
{
    visitor.leave(*this);
}
