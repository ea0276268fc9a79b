/*
 * Checks the quadtree layout from its tile numbering up to placing objects in a scene. The static
 * functions turn a tile number into level, column and row and back; the insertion test uses the
 * same numbering to work out which tile an object must end in. Layouts come in two modes: with
 * centred tiles a tile's transform leads from its parent's centre and its box lies around its own
 * origin, while in the shared frame the transforms are identity and the boxes carry the position.
 * Several tests run both modes on the same cases, since the visible result must agree.
 */
#include "SceneTestHelpers.h"

#include "bounds/QxBoundingBox.h"
#include "camera/QxCamera2.h"
#include "scene/QxQuadtreeLayoutDescriptor.h"
#include "scene/QxSpatialTagMap.h"
#include "tiles/QxQuadtreeLayout.h"
#include "tiles/QxTileContext.h"
#include "transforms/QxTransform.h"

#include <set>
#include <utility>

namespace {

// The end depth must be 14 at most: create returns null beyond that, and the setters below would
// be called through a null pointer.
QxRefPtr<QxQuadtreeLayout> makeLayout(unsigned endDepth, float rootSize, bool centered)
{
    QxRefPtr<QxQuadtreeLayout> layout(QxQuadtreeLayout::create(0, endDepth));
    layout->setRootSize(rootSize);
    layout->setCenteredTiles(centered);
    return layout;
}

// The position of a point of the node's frame in the scene, through the parents' local transforms.
QxVec3f sceneTranslation(const QxSpatial& node)
{
    // Each parent's matrix is multiplied on the left, so a point passes through the node's own
    // transform first and the topmost parent's last.
    QxMatrix4f matrix = node.getLocalTransform().getMatrix();
    for (const QxSpatial* parent = node.getParent(); parent; parent = parent->getParent())
        matrix = parent->getLocalTransform().getMatrix() * matrix;
    return QxVec3f(matrix[12], matrix[13], matrix[14]);
}

} // namespace

TEST(QuadtreeLayout, TileNumbersDecodeAndEncodeBothWays)
{
    // The first tiles, as the numbering defines them: children 4n+1..4n+4 are upper left, upper right,
    // lower left, lower right; rows count from the bottom.
    struct Case
    {
        unsigned index, level, x, y;
    };
    const Case known[] = {{0, 0, 0, 0}, {1, 1, 0, 1}, {2, 1, 1, 1},  {3, 1, 0, 0}, {4, 1, 1, 0},
                          {5, 2, 0, 3}, {8, 2, 1, 2}, {20, 2, 3, 0}, {21, 3, 0, 7}};
    for (const Case& c : known) {
        // No row expects 99, so an output that decodeTile leaves unset cannot match by chance.
        unsigned level = 99, x = 99, y = 99;
        QxQuadtreeLayout::decodeTile(c.index, level, x, y);
        EXPECT_EQ(level, c.level) << c.index;
        EXPECT_EQ(x, c.x) << c.index;
        EXPECT_EQ(y, c.y) << c.index;
    }

    // Every tile down to level 6: distinct in-range coordinates, encode gives the index back, and a
    // child lies in its parent's quadrant.
    const unsigned count = QxQuadtreeLayout::getTileCount(6);
    // Levels 0 to 6 hold 1 + 4 + 16 + 64 + 256 + 1024 + 4096 = 5461 tiles.
    ASSERT_EQ(count, 5461u);
    // There are as many in-range triples of level, x and y as there are indices, so if none
    // repeats, none is left out either.
    std::set<std::pair<unsigned, std::pair<unsigned, unsigned>>> seen;
    for (unsigned index = 0; index < count; ++index) {
        unsigned level = 0, x = 0, y = 0;
        QxQuadtreeLayout::decodeTile(index, level, x, y);
        ASSERT_LE(level, 6u);
        ASSERT_LT(x, 1u << level);
        ASSERT_LT(y, 1u << level);
        ASSERT_TRUE(seen.insert({level, {x, y}}).second) << index;
        ASSERT_EQ(QxQuadtreeLayout::encodeTile(level, x, y, QxQuadtreeLayout::getFirstTileIndex(level)), index);
        // The root has no parent, and index - 1 would wrap around in unsigned arithmetic.
        if (index == 0)
            continue;
        // Index 8, for example: parent (8 - 1) / 4 = 1 and k = 3, the lower right child. Tile 1 is
        // at (0, 1), so x = 2 * 0 + 1 = 1 and y = 2 * 1 + 1 - 1 = 2, as in the table above.
        const unsigned parent = (index - 1) / 4, k = (index - 1) % 4;
        unsigned parentLevel = 0, px = 0, py = 0;
        QxQuadtreeLayout::decodeTile(parent, parentLevel, px, py);
        ASSERT_EQ(parentLevel + 1, level);
        ASSERT_EQ(x, 2 * px + k % 2) << index;
        ASSERT_EQ(y, 2 * py + 1 - k / 2) << index;
    }
}

TEST(QuadtreeLayout, AncestorsAreStrictlyAboveInTheSameSubtree)
{
    QxRefPtr<QxQuadtreeLayout> layout = makeLayout(6, 1000.0f, true);
    struct Case
    {
        unsigned ancestor, descendant;
        bool expected;
    };
    // The chains follow from parent = (n - 1) / 4: 85 goes up through 21, 5 and 1 to 0, and 5460
    // through 1364, 340, 84, 20 and 4 to 0. A tile is not its own ancestor, and the order of the
    // arguments matters.
    const Case cases[] = {
        {0, 7, true},    {0, 0, false},   {1, 2, false},    {5, 1, false},  {1, 5, true},
        {1, 9, false},   {2, 9, true},    {5, 21, true},    {6, 21, false}, {5, 85, true},
        {0, 5460, true}, {4, 5460, true}, {3, 5460, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layout->isAncestor(c.ancestor, c.descendant), c.expected) << c.ancestor << " " << c.descendant;
}

TEST(QuadtreeLayout, TilePlacementBoundAndPriority)
{
    QxRefPtr<QxQuadtreeLayout> centered = makeLayout(3, 1000.0f, true);
    QxRefPtr<QxQuadtreeLayout> shared = makeLayout(3, 1000.0f, false);
    struct Case
    {
        int index;
        QxVec3f translation; // centred tiles, from the parent's centre
        QxVec3f center;      // in the layout's frame
        float halfSide;
    };
    // The offsets add up along the parents. Tile 21 lies (-62.5, 62.5) from tile 5, which lies
    // (-125, 125) from tile 1 at (-250, 250), which makes (-437.5, 437.5).
    const Case cases[] = {
        {0, {500, -500, 0}, {0, 0, 0}, 500},       {1, {-250, 250, 0}, {-250, 250, 0}, 250},
        {2, {250, 250, 0}, {250, 250, 0}, 250},    {3, {-250, -250, 0}, {-250, -250, 0}, 250},
        {4, {250, -250, 0}, {250, -250, 0}, 250},  {5, {-125, 125, 0}, {-375, 375, 0}, 125},
        {20, {125, -125, 0}, {375, -375, 0}, 125}, {21, {-62.5f, 62.5f, 0}, {-437.5f, 437.5f, 0}, 62.5f},
    };
    for (const Case& c : cases) {
        // Tiles are flat: their boxes have no extent in z.
        const QxVec3f half(c.halfSide, c.halfSide, 0.0f);
        EXPECT_EQ(centered->computeTileTransform(c.index).getTranslation(), c.translation) << c.index;
        EXPECT_TRUE(shared->computeTileTransform(c.index).isIdentity()) << c.index;
        QxRefPtr<QxBoundingBox> box(centered->computeTileBound(c.index));
        expectBox(box.get(), -half, half, "centred tile " + std::to_string(c.index));
        box = shared->computeTileBound(c.index);
        expectBox(box.get(), c.center - half, c.center + half, "shared-frame tile " + std::to_string(c.index));
    }

    struct PriorityCase
    {
        int index;
        QxVec3f camera;
        float expected;
    };
    // The values fit 1 - excess / 1000^2, where the excess is the squared distance from the tile's
    // centre beyond the circle through its corners, and 1 is the upper limit. Tile 4 gives 1 -
    // 375000 / 1000000 = 0.625. The divisor is the root's size, not the tile's.
    const PriorityCase priorities[] = {
        {0, {0, 0, 100}, 1.0f},      // over the tile
        {1, {-250, 250, 0}, 1.0f},   // at the tile's centre
        {4, {-250, 250, 0}, 0.625f}, // 500^2 + 500^2 - 2 * 250^2 = 375000 beyond tile 4's circle
        {0, {2000, 0, 0}, -2.5f},    // 4e6 - 2 * 500^2 = 3.5e6: negative beyond the root's size
    };
    QxCamera2 camera(true);
    for (const PriorityCase& c : priorities) {
        camera.setPosition(c.camera);
        EXPECT_NEAR(centered->computeTilePriority(c.index, camera), c.expected, 1e-4f) << c.index;
        // The mode must not change the priority, although the two layouts store a tile's position
        // differently.
        EXPECT_NEAR(shared->computeTilePriority(c.index, camera), c.expected, 1e-4f) << c.index;
    }
}

TEST(QuadtreeLayout, DepthsBeyondFourteenAndTilesOutsideTheTableAreRefused)
{
    // The count is (4^(depth + 1) - 1) / 3, so depth 2 gives 63 / 3 = 21. A refused depth is
    // reported as 0 tiles.
    EXPECT_EQ(QxQuadtreeLayout::getTileCount(0), 1u);
    EXPECT_EQ(QxQuadtreeLayout::getTileCount(2), 21u);
    EXPECT_EQ(QxQuadtreeLayout::getTileCount(14), 357913941u);
    // (2^32 - 1) / 3 tiles would not even fit the 32-bit count.
    EXPECT_EQ(QxQuadtreeLayout::getTileCount(15), 0u);
    EXPECT_EQ(QxQuadtreeLayout::create(0, 15), nullptr);

    QxRefPtr<QxQuadtreeLayout> layout(QxQuadtreeLayout::create(0, 2));
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->getElementCount(), 21u);
    // A refused depth leaves the old one, and with it the table size, in place.
    EXPECT_FALSE(layout->setEndDepth(15));
    EXPECT_EQ(layout->getEndDepth(), 2u);
    EXPECT_TRUE(layout->setElementOffset(20, 77));
    EXPECT_EQ(layout->getElementOffset(20), 77u);
    // With 21 elements, 20 is the last index. Writing past it is refused rather than growing the
    // table, and reading past it gives 0.
    EXPECT_FALSE(layout->setElementOffset(21, 88));
    EXPECT_EQ(layout->getElementOffset(21), 0u);
    EXPECT_EQ(layout->getElementOffset(0xFFFFFFFFu), 0u);
    EXPECT_EQ(layout->getElementCount(), 21u);

    // The descriptor itself accepts any depth here; the refusal comes as a null from its builder's
    // create.
    QxEngine::QxQuadtreeLayoutDescriptor tooDeep(1000.0f, 15);
    EXPECT_EQ(tooDeep.getBuilder()->create(), nullptr);
    QxEngine::QxQuadtreeLayoutDescriptor descriptor(800.0f, 4);
    QxRefPtr<QxSpatialLayout> built(descriptor.getBuilder()->create());
    ASSERT_TRUE(built);
    // The static_cast below depends on this check, which ends the test when the type differs.
    ASSERT_TRUE(isKindOf(built.get(), "QxQuadtreeLayout"));
    auto* quadtree = static_cast<QxQuadtreeLayout*>(built.get());
    EXPECT_EQ(quadtree->getEndDepth(), 4u);
    EXPECT_EQ(quadtree->getStartDepth(), 0u);
    EXPECT_EQ(quadtree->getRootSize(), 800.0f);
    EXPECT_TRUE(quadtree->getCenteredTiles());
}

TEST(QuadtreeLayout, QuadrantContextsFollowTheTile)
{
    // The arguments are index, x, y and level. The child is computed from these numbers alone:
    // index 4 * 5 + k + 1, x = 2 * 1 + k % 2, y = 2 * 0 + k / 2. Here y grows with k / 2, whereas
    // in decodeTile it falls.
    QxTileContext parent(nullptr, 5, 1, 0, 1);
    struct Case
    {
        int k, index, x, y;
    };
    for (const Case& c : {Case{0, 21, 2, 0}, Case{1, 22, 3, 0}, Case{2, 23, 2, 1}, Case{3, 24, 3, 1}}) {
        QxRefPtr<QxTileContext> child(parent.createChild(c.k, nullptr));
        EXPECT_EQ(child->getIndex(), c.index);
        EXPECT_EQ(child->getX(), c.x);
        EXPECT_EQ(child->getY(), c.y);
        EXPECT_EQ(child->getLevel(), 2);
    }
}

TEST(QuadtreeLayout, InsertDescendsToTheDepthLimitAndKeepsThePlace)
{
    QxSpatialTagMap tags;
    struct Case
    {
        const char* what;
        int depth;
        bool exactDepth;
        unsigned endDepth;
        QxVec3f position;
        float halfSize;
        int expectedLevel; // of the group the object ends in
    };
    // The depth limit is endDepth when depth is 0, depth itself when it is exact, and otherwise
    // the larger of the two. An object small enough ends one level below that limit, so a limit of
    // 2 gives level 3. It stops earlier at the last tile that holds it whole: at (250, 250) it
    // sits on the borders between tile 2's children and stays at level 1.
    const Case cases[] = {
        {"depth 0: endDepth", 0, false, 2, {300, 300, 0}, 1, 3},
        {"depth 0 ignores exactDepth", 0, true, 2, {300, 300, 0}, 1, 3},
        {"exact depth beyond endDepth", 3, true, 1, {300, 300, 0}, 1, 4},
        {"the larger of depth and endDepth", 3, false, 5, {300, 300, 0}, 1, 6},
        {"depth above endDepth", 3, false, 1, {-300, 120, 0}, 1, 4},
        {"exact depth below endDepth", 1, true, 5, {-300, -120, 0}, 1, 2},
        {"straddles two level-1 tiles", 0, false, 2, {0, 300, 0}, 10, 0},
        {"fits level 1 only", 0, false, 3, {250, 250, 0}, 10, 1},
        {"outside the root", 0, false, 3, {900, 0, 0}, 1, 0},
    };
    for (const Case& c : cases) {
        for (bool centered : {true, false}) {
            QxRefPtr<QxQuadtreeLayout> layout = makeLayout(c.endDepth, 1000.0f, centered);
            layout->initTags(tags);
            QxRefPtr<QxNode> root = layout->createTileGroup();
            QxRefPtr<QxSpatial> object(new QxSpatial());
            object->setLocalBound(new QxBoundingBox(QxVec3f(), QxVec3f(c.halfSize, c.halfSize, 1)));
            object->editLocalTransform().setTranslation(c.position);

            layout->insert(*root, *object, c.depth, c.exactDepth);
            const std::string what = std::string(c.what) + (centered ? " (centred)" : " (shared frame)");
            ASSERT_NE(object->getParent(), nullptr) << what;
            const QxSpatialContext* context = object->getParent()->getContext(layout->getQuadtreeTag());
            ASSERT_TRUE(context && context->asTileContext()) << what;
            const QxTileContext* tile = context->asTileContext();
            EXPECT_EQ(tile->getLevel(), c.expectedLevel) << what;
            // The group is the tile at that level that holds the object's centre.
            const float side = 1000.0f / float(1 << tile->getLevel());
            // Adding 500 measures from the root's lower left corner. At level 3 a side is 125, so
            // 300 gives 800 / 125 = 6.4, column 6. Positions must not go below -500, as a negative
            // float cannot be converted to unsigned.
            const unsigned x = unsigned((c.position[0] + 500.0f) / side),
                           y = unsigned((c.position[1] + 500.0f) / side);
            const unsigned level = static_cast<unsigned>(tile->getLevel());
            EXPECT_EQ(tile->getIndex(),
                      int(QxQuadtreeLayout::encodeTile(level, x, y, QxQuadtreeLayout::getFirstTileIndex(level))))
                << what;
            // Moving the object into the tile groups left it where it was in the scene.
            const QxVec3f placed = sceneTranslation(*object);
            // With centred tiles the groups have transforms of their own, so insert has to adjust
            // the object's local translation to keep its place.
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(placed[i], c.position[i], 1e-3f) << what << " axis " << i;
        }
    }
}
