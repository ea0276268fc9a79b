/*
 * Numbers the tiles of a square quadtree, places and bounds them, builds the paged root that loads
 * them, and sorts objects into nested tile groups. Bounds, priorities and the ancestor test start
 * from decodeTile(), so they all depend on its numbering. insert() picks a child tile with
 * computeTileBound() and computeTileTransform(), then lets reexpressIn() keep the object in place
 * as it goes down. initTags() has to run before groups are made or searched, because their tile
 * contexts are stored under mQuadtreeTag. Root size and end depth have to be set before
 * createRoot(), which copies them into the root's slots.
 */
#include "tiles/QxQuadtreeLayout.h"

#include "animation/QxAnimationTarget.h"
#include "animation/QxAnimationValue.h"
#include "archivemanager/QxArchiveManager.h"
#include "bounds/QxBoundingBox.h"
#include "camera/QxCamera2.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "tiles/QxLayerRequestFactory.h"
#include "tiles/QxPagedLOD.h"
#include "tiles/QxQuadtreeBoundCallback.h"
#include "tiles/QxTileContext.h"
#include "tiles/QxTileSourceRequestFactory.h"
#include "tiles/QxTileUnloadHandler.h"
#include "transforms/QxTransform.h"

#include <cmath>
#include <limits>

namespace {

constexpr float kSqrt2 = 1.41421356f;

// The levels above hold 1 + 4 + ... + 4^(level - 1) tiles, which sums to (4^level - 1) / 3; level
// 2 therefore starts at 15 / 3 = 5.
uint64_t firstIndexOfLevel(unsigned level)
{
    return ((uint64_t(1) << (2 * level)) - 1) / 3;
}

// Side of a tile of the level, in units of the root's side.
float tileScale(unsigned level)
{
    return std::ldexp(1.0f, -static_cast<int>(level));
}

// The tile's child slot k as a group, or null.
QxNode* tileChildGroup(QxSpatial& node, int k)
{
    QxNode* group = node.asNode();
    QxSpatial* child = group ? group->getChild(k) : nullptr;
    return child ? child->asNode() : nullptr;
}

} // namespace

QxQuadtreeLayout::QxQuadtreeLayout() = default;

QxQuadtreeLayout* QxQuadtreeLayout::create(unsigned startDepth, unsigned endDepth)
{
    if (endDepth > mscMaxEndDepth)
        return nullptr;
    auto* layout = new QxQuadtreeLayout();
    layout->mStartDepth = startDepth;
    layout->mEndDepth = endDepth;
    // One zero entry per tile: an end depth of 2 gives 1 + 4 + 16 = 21 entries.
    layout->getElementOffsets().assign(getTileCount(endDepth), 0u);
    return layout;
}

unsigned QxQuadtreeLayout::getTileCount(unsigned endDepth)
{
    if (endDepth > mscMaxEndDepth)
        return 0;
    // The first index of the level after the last equals the number of tiles before it.
    return static_cast<unsigned>(firstIndexOfLevel(endDepth + 1));
}

unsigned QxQuadtreeLayout::getFirstTileIndex(unsigned level)
{
    return static_cast<unsigned>(firstIndexOfLevel(level));
}

// Tile 7, for example, steps to its parent 1 and then to 0, so its level is 2 and its position in
// the level is 7 - 5 = 2. The first pass puts it in the upper half (row 2), the second in the
// lower left quarter, giving x = 0, y = 2.
void QxQuadtreeLayout::decodeTile(unsigned index, unsigned& level, unsigned& x, unsigned& y)
{
    level = 0;
    for (uint64_t n = index; n != 0; n = (n - 1) / 4)
        ++level;
    uint64_t position = index - firstIndexOfLevel(level);
    uint64_t column = 0;
    uint64_t row = 0;
    // A level is stored as four consecutive blocks, one per quadrant, each divided the same way.
    // Every pass picks the block, subtracts its start and halves the side. Rows count from the
    // bottom, so the two upper blocks, which come first, are the ones that add to the row.
    for (uint64_t side = uint64_t(1) << level; side >= 2; side >>= 1) {
        const uint64_t quarter = side * side / 4;
        const uint64_t half = side / 2;
        if (position < quarter) {
            row += half;
        } else if (position < 2 * quarter) {
            column += half;
            row += half;
            position -= quarter;
        } else if (position < 3 * quarter) {
            position -= 2 * quarter;
        } else {
            column += half;
            position -= 3 * quarter;
        }
    }
    x = static_cast<unsigned>(column);
    y = static_cast<unsigned>(row);
}

// Interleaves the bits of x and of y counted from the top, highest bit first, each pair being one
// quadrant number. For level 2, x = 0, y = 2, first = 5 the flipped y is 1, the quadrants are 0
// and 2, and the result is 5 + 2 = 7. x and y must be below 2^level.
unsigned QxQuadtreeLayout::encodeTile(unsigned level, unsigned x, unsigned y, unsigned first)
{
    const uint64_t flippedY = ((uint64_t(1) << level) - 1) - y;
    uint64_t position = 0;
    for (int bit = static_cast<int>(level) - 1; bit >= 0; --bit) {
        const uint64_t quadrant = ((x >> bit) & 1u) + 2 * ((flippedY >> bit) & 1u);
        position = position * 4 + quadrant;
    }
    return static_cast<unsigned>(first + position);
}

bool QxQuadtreeLayout::setEndDepth(unsigned depth)
{
    if (depth > mscMaxEndDepth)
        return false;
    mEndDepth = depth;
    return true;
}

void QxQuadtreeLayout::initTags(QxSpatialTagMap& tagMap)
{
    mQuadtreeTag = tagMap.getOrCreateTag("quadtree");
}

QxRefPtr<QxPagedLOD> QxQuadtreeLayout::createRoot(QxArchiveManager& archiveManager)
{
    constexpr float infinity = std::numeric_limits<float>::infinity();
    QxSpatialTagMap* tagMap = archiveManager.getOwner();
    const QxSpatialTag tag = tagMap ? tagMap->getOrCreateTag("spatialLayout") : QxSpatialTag();

    QxRefPtr<QxPagedLOD> root(new QxPagedLOD(tag));
    root->setTag(tag, true);
    root->setContext(tag, new QxTileContext(this, 0, 0, 0, 0));

    QxRefPtr<QxTileSourceRequestFactory> tileSourceFactory(new QxTileSourceRequestFactory(&archiveManager));
    QxRefPtr<QxTileUnloadHandler> unloadHandler(new QxTileUnloadHandler(&archiveManager));
    QxRefPtr<QxLayerRequestFactory> layerFactory(
        new QxLayerRequestFactory(&archiveManager, tileSourceFactory.get(), unloadHandler.get()));

    // Slot order matters: the detail lists and isTileLoaded() take slot 0 as the coarse content
    // and slot 1 as the finer tiles. The two visible ranges meet at mRootSize, so one slot takes
    // over where the other stops.
    root->addChild(nullptr, mRootSize, infinity, tileSourceFactory.get(), unloadHandler.get(), 0.0f, infinity);
    if (mEndDepth != 0)
        root->addChild(nullptr, 0.0f, mRootSize, layerFactory.get(), nullptr, 0.0f, mRootSize);

    // The tile stands in for a bound computed from the children until they arrive.
    root->setLocalBound(computeTileBound(0));
    root->setLocalBoundDirty(false, true);
    // Merges the tile's box back in whenever the bound is recomputed, so the root stays reachable
    // while its slots are empty.
    root->addUpdateBoundCallback(new QxQuadtreeBoundCallback());
    return root;
}

QxTransform QxQuadtreeLayout::computeTileTransform(int index) const
{
    QxTransform transform;
    if (!mCenteredTiles || index < 0)
        return transform;
    unsigned level = 0, x = 0, y = 0;
    decodeTile(static_cast<unsigned>(index), level, x, y);
    // Half the tile's own side, which is how far its centre lies from its parent's centre on each
    // axis. With a root size of 100, tile 2 is on level 1, so s = 25 and the offset is (25, 25,
    // 0).
    const float s = tileScale(level) * mRootSize * 0.5f;
    switch (index % 4) {
    case 1:
        transform.setTranslation(QxVec3f(-s, s, 0.0f));
        break;
    case 2:
        transform.setTranslation(QxVec3f(s, s, 0.0f));
        break;
    case 3:
        transform.setTranslation(QxVec3f(-s, -s, 0.0f));
        break;
    default:
        transform.setTranslation(QxVec3f(s, -s, 0.0f));
        break;
    }
    return transform;
}

// Returns a new box on every path, which the caller has to hold in a counted pointer. Without
// centred tiles and with a root size of 100, tile 7 (x = 0, y = 2, side 25) is centred on (-37.5,
// 12.5, 0).
QxBoundingBox* QxQuadtreeLayout::computeTileBound(int index) const
{
    if (index < 0)
        return new QxBoundingBox();
    unsigned level = 0, x = 0, y = 0;
    decodeTile(static_cast<unsigned>(index), level, x, y);
    const float size = tileScale(level) * mRootSize;
    const QxVec3f extent(size * 0.5f, size * 0.5f, 0.0f);
    if (mCenteredTiles)
        return new QxBoundingBox(QxVec3f(), extent);
    const QxVec3f center((x + 0.5f) * size - 0.5f * mRootSize, (y + 0.5f) * size - 0.5f * mRootSize, 0.0f);
    return new QxBoundingBox(center, extent);
}

// Works in the layout's frame even with centred tiles, so the camera position is taken to be in
// that frame. d2 is the squared distance to the centre minus the squared radius: for the root at
// size 100 and a camera 100 above its centre, 10000 - 5000 gives a priority of 0.5. Far cameras
// give negative values.
float QxQuadtreeLayout::computeTilePriority(int index, const QxCamera2& camera) const
{
    if (index < 0)
        return 0.0f;
    unsigned level = 0, x = 0, y = 0;
    decodeTile(static_cast<unsigned>(index), level, x, y);
    const float size = tileScale(level) * mRootSize;
    const QxVec3f center((x + 0.5f) * size - 0.5f * mRootSize, (y + 0.5f) * size - 0.5f * mRootSize, 0.0f);
    const float radius = size * 0.5f * kSqrt2;
    float d2 = (center - camera.getPosition()).lengthSquared() - radius * radius;
    if (d2 < 0.0f)
        d2 = 0.0f;
    return 1.0f - d2 / (mRootSize * mRootSize);
}

bool QxQuadtreeLayout::isAncestor(unsigned ancestor, unsigned descendant) const
{
    if (descendant < ancestor)
        return false;
    unsigned levelA = 0, xA = 0, yA = 0, levelB = 0, xB = 0, yB = 0;
    decodeTile(ancestor, levelA, xA, yA);
    decodeTile(descendant, levelB, xB, yB);
    if (levelB <= levelA)
        return false;
    // Dropping the extra low bits of column and row gives the ancestor's cell on its own level:
    // tile 7 at (0, 2) shifted by 1 is (0, 1), which is tile 1.
    const unsigned d = levelB - levelA;
    return (xB >> d) == xA && (yB >> d) == yA;
}

// True once slot 1 holds a group of at least four children, all of them paged tiles whose own slot
// 0 holds a group. One missing quadrant, or one without its coarse content, makes it false.
bool QxQuadtreeLayout::isTileLoaded(QxSpatial& pagedLOD) const
{
    QxNode* node = pagedLOD.asNode();
    if (!node || node->getNumChildren() < 2)
        return false;
    QxNode* quadrants = tileChildGroup(*node, 1);
    if (!quadrants || quadrants->getNumChildren() < 4)
        return false;
    for (const auto& quadrant : quadrants->getChildren()) {
        QxNode* paged = quadrant ? quadrant->asNode() : nullptr;
        if (!paged || !quadrant->asPagedLOD() || paged->getNumChildren() < 1)
            return false;
        if (!tileChildGroup(*paged, 0))
            return false;
    }
    return true;
}

void QxQuadtreeLayout::appendLowDetail(QxSpatial& node, std::vector<QxRefPtr<QxSpatial>>& list) const
{
    QxNode* group = node.asNode();
    if (QxSpatial* child = group ? group->getChild(0) : nullptr)
        list.emplace_back(child);
}

void QxQuadtreeLayout::appendHighDetail(QxSpatial& node, std::vector<QxRefPtr<QxSpatial>>& list) const
{
    QxNode* group = node.asNode();
    if (QxSpatial* child = group ? group->getChild(1) : nullptr)
        list.emplace_back(child);
}

// Inserts at the front, so of several calls the last one's child comes first. The list holds plain
// pointers and keeps nothing alive, unlike the append variants.
void QxQuadtreeLayout::prependLowDetail(QxSpatial& node, std::vector<QxSpatial*>& list) const
{
    QxNode* group = node.asNode();
    if (QxSpatial* child = group ? group->getChild(0) : nullptr)
        list.insert(list.begin(), child);
}

void QxQuadtreeLayout::prependHighDetail(QxSpatial& node, std::vector<QxSpatial*>& list) const
{
    QxNode* group = node.asNode();
    if (QxSpatial* child = group ? group->getChild(1) : nullptr)
        list.insert(list.begin(), child);
}

// The empty slots reserve positions 0 to 3 for child tiles, so that objects added later land
// behind them. The returned group is not yet counted; the caller has to take it.
QxNode* QxQuadtreeLayout::createGroup(QxSpatialContext* context) const
{
    auto* group = new QxNode();
    for (int k = 0; k < 4; ++k)
        group->addChild(nullptr);
    group->setContext(mQuadtreeTag, context);
    return group;
}

QxRefPtr<QxNode> QxQuadtreeLayout::createTileGroup() const
{
    return QxRefPtr<QxNode>(createGroup(new QxTileContext(nullptr, 0, 0, 0, 0)));
}

void QxQuadtreeLayout::reexpressIn(QxSpatial& object, const QxSpatial& group)
{
    const QxTransform& groupTransform = group.getLocalTransform();
    if (groupTransform.isIdentity())
        return;
    QxTransform inverse = groupTransform;
    const QxMatrix4f& inverseMatrix = inverse.getInverseMatrix();

    // An animated position would overwrite an edited transform, so the target's value is converted
    // as well. Only the position is converted on this path; rotation and scale stay as they are.
    if (QxAnimationTarget* position = object.getAnimationTarget("position")) {
        const QxVec3f before = position->getValue().toVec3();
        const QxVec3f after = QxTransform::transformPoint(inverseMatrix, before);
        if (after != before) {
            position->setValue(QxAnimationValue::fromVec3(after));
            // The stack applies the value at the next update; until then the object's position (what its
            // handle reports, where the next re-hosting starts from) would add the group's offset twice.
            object.editLocalTransform().setTranslation(after);
            object.setWorldTransformDirty(true, true);
            object.setBoundDirty(true, true);
        }
        return;
    }

    const QxTransform& local = object.getLocalTransform();
    const QxMatrix4f& rotation = groupTransform.getRotation();
    const bool translationOnly = groupTransform.isRSMatrix() && rotation == QxMatrix4f() &&
                                 groupTransform.getScale() == QxVec3f(1.0f, 1.0f, 1.0f);
    // An object at (30, 20, 0) entering a group at (25, 25, 0) gets the translation (5, -5, 0).
    if (translationOnly) {
        // Keeps the object's rotation and scale parts, which its animations build on.
        const QxVec3f translation = local.getTranslation() - groupTransform.getTranslation();
        object.editLocalTransform().setTranslation(translation);
    } else {
        // A rotated or scaled group needs the full product; its elements 12 to 14 are the
        // translation.
        const QxMatrix4f product = inverseMatrix * local.getMatrix();
        QxTransform& edited = object.editLocalTransform();
        edited.setMatrix(product);
        edited.setTranslation(QxVec3f(product[12], product[13], product[14]));
    }
    object.setWorldTransformDirty(true, true);
}

// With a root size of 100 and centred tiles, a small object at (30, 20) fits tile 2 and becomes
// (5, -5) there, then fits tile 12 and becomes (-7.5, 7.5). The descent ends at the depth limit,
// at a tile border the object crosses, or at once when it has no local bound. If tileGroup is not
// a group, nothing is inserted.
void QxQuadtreeLayout::insert(QxSpatial& tileGroup, QxSpatial& object, int depth, bool exactDepth)
{
    int limit = static_cast<int>(mEndDepth);
    if (depth >= 1)
        limit = exactDepth ? depth : std::max(depth, static_cast<int>(mEndDepth));

    QxNode* current = tileGroup.asNode();
    if (!current)
        return;
    const QxSpatialContext* context = current->getContext(mQuadtreeTag);
    const QxTileContext* tile = context ? context->asTileContext() : nullptr;

    while (tile && tile->getLevel() <= limit) {
        // Rebuilt on each pass, because reexpressIn() has changed the object's transform since the
        // last one. The clone leaves the object's own bound untouched.
        QxRefPtr<QxBound> objectBound(object.getLocalBound() ? object.getLocalBound()->clone() : nullptr);
        if (!objectBound)
            break;
        objectBound->transform(object.getLocalTransform());

        // The four child tiles in the current group's frame.
        int k = 0;
        // The first tile that contains the bound wins, in slot order; k stays 4 when none does.
        for (; k < 4; ++k) {
            const int childIndex = 4 * tile->getIndex() + k + 1;
            QxRefPtr<QxBoundingBox> box(computeTileBound(childIndex));
            box->transform(computeTileTransform(childIndex));
            if (box->contains2D(*objectBound, 0.0f))
                break;
        }
        if (k == 4)
            break;

        while (current->getNumChildren() < 4)
            current->addChild(nullptr);
        // The counted pointer keeps a leaf alive between its replacement in the slot and its
        // return at the end of the group.
        QxRefPtr<QxSpatial> slot(current->getChild(k));
        QxNode* child = slot && isKindOf(slot.get(), "QxNode") ? slot->asNode() : nullptr;
        if (!child) {
            child = createGroup(tile->createChild(k, nullptr));
            child->editLocalTransform() = computeTileTransform(4 * tile->getIndex() + k + 1);
            child->setWorldTransformDirty(true, true);
            current->replaceChildAt(k, child);
            // A leaf in a tile slot keeps its place in the group, after the tiles.
            if (slot)
                current->addChild(slot.get());
        } else if (!child->getContext(mQuadtreeTag) || !child->getContext(mQuadtreeTag)->asTileContext()) {
            // A group that is already there keeps its own transform and only gains the tile
            // context the next pass reads.
            child->setContext(mQuadtreeTag, tile->createChild(k, nullptr));
        }

        reexpressIn(object, *child);
        current = child;
        tile = current->getContext(mQuadtreeTag)->asTileContext();
    }
    // The object is attached only here, once its final group is known; the passes above change
    // just its transform.
    current->addChild(&object);
}
