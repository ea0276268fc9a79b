/*
 * Builds small scenes by hand, sends visitors through them with accept() and checks what reaches
 * intersectTriangle() and what is kept from it. The first two tests use a recording visitor to pin
 * down how batches are split into triangles and which visuals are visited. The last one checks the
 * collision probe, first over whole scenes and then by calling its triangle test directly.
 * Visitors gather results as they go, so each scene or triangle case gets a new one.
 */
#include "support/GeometryBuilders.h"

#include "bounds/QxBoundingSphere.h"
#include "picking/QxIntersectVisitor.h"
#include "renderer/traversal/QxCollisionProbeVisitor.h"
#include "scene/QxCollectVisitor.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "tiles/QxQuadtreeLayout.h"
#include "tiles/QxTileContext.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Records "<visual>/<batch>:<corners>" for every triangle, corners by vertex number.
class RecordingVisitor : public QxIntersectVisitor
{
public:
    using QxIntersectVisitor::QxIntersectVisitor;
    // Only the x coordinate of each corner is written, as the vertex number, one digit after the
    // other. The text stays unambiguous while a batch has at most ten vertices. The order of the
    // digits is the winding, so a flipped triangle shows up as a different string.
    void intersectTriangle(const float* a, const float* b, const float* c) override
    {
        mTriangles.push_back(mVisual->getName() + "/" + std::to_string(getGeometryIndex()) + ":" +
                             std::to_string(int(a[0])) + std::to_string(int(b[0])) + std::to_string(int(c[0])));
    }
    std::vector<std::string> mTriangles;
};

} // namespace

// In a strip every second triangle has its last two corners exchanged, so that all keep the facing
// of the first: indices 0 1 2 3 4 give 012, then 132 instead of 123, then 234. Lists and fans keep
// their order as it stands.
TEST(IntersectVisitor, HandsEveryTriangleOfABatchToTheTestInTheStripsWinding)
{
    struct Case
    {
        const char* what;
        const char* format;
        int nbVertices;
        int primitive;
        std::vector<unsigned> indices;
        // Bytes per index, 1 or 2; 0 goes with an empty index list, where the vertices are taken
        // in order.
        int indexSize;
        std::vector<std::string> expected;
    };
    // Incomplete or unusable input yields fewer triangles, not a failure. The seventh index of the
    // first list starts a triangle that is never completed, and so does the seventh vertex of the
    // list without indices. In the strip 0 1 2 3 1 over three vertices, both triangles that use
    // index 3 are dropped and 012 remains. Two-float positions and line primitives give nothing.
    const Case cases[] = {
        {"a list of 7 16-bit indices",
         "P3f",
         6,
         QxGeometry::eTriangles,
         {5, 4, 3, 0, 1, 2, 5},
         2,
         {"v/0:543", "v/0:012"}},
        {"a strip of 5 16-bit indices",
         "P3f",
         5,
         QxGeometry::eTriangleStrip,
         {0, 1, 2, 3, 4},
         2,
         {"v/0:012", "v/0:132", "v/0:234"}},
        {"a strip of 8-bit indices",
         "P3f",
         4,
         QxGeometry::eTriangleStrip,
         {3, 2, 1, 0},
         1,
         {"v/0:321", "v/0:201"}},
        {"a fan of 5 vertices", "P3f", 5, QxGeometry::eTriangleFan, {}, 0, {"v/0:012", "v/0:023", "v/0:034"}},
        {"a fan of 8-bit indices", "P4f", 4, QxGeometry::eTriangleFan, {3, 0, 1, 2}, 1, {"v/0:301", "v/0:312"}},
        {"a list without indices", "P3fC4b", 7, QxGeometry::eTriangles, {}, 0, {"v/0:012", "v/0:345"}},
        {"an index past the vertices drops its triangle only",
         "P3f",
         3,
         QxGeometry::eTriangleStrip,
         {0, 1, 2, 3, 1},
         2,
         {"v/0:012"}},
        {"two-float positions", "P2f", 3, QxGeometry::eTriangles, {}, 0, {}},
        {"lines", "P3f", 4, QxGeometry::eLines, {}, 0, {}},
        {"fewer than three vertices", "P3f", 2, QxGeometry::eTriangleFan, {}, 0, {}},
    };
    for (const Case& c : cases) {
        QxRefPtr<QxVisual> visual =
            makeVisual("v", {makeBatch(c.format, numbered(c.nbVertices), c.primitive, c.indices, c.indexSize)});
        RecordingVisitor visitor(QxNodeVisitor::eTraverseAllChildren);
        visual->accept(visitor);
        EXPECT_EQ(visitor.mTriangles, c.expected) << c.what;
    }
}

TEST(IntersectVisitor, TestsTheVisualsItAcceptsBatchByBatchWhereverTheyHang)
{
    QxSpatialTagMap tags;
    const QxSpatialTag wall = tags.getOrCreateTag("wall");
    const QxSpatialTag floor = tags.getOrCreateTag("floor");
    QxRefPtr<QxNode> root(new QxNode());
    QxRefPtr<QxNode> storey(new QxNode());
    QxRefPtr<QxVisual> a = makeVisual("a", {makeBatch("P3f", numbered(3), QxGeometry::eTriangles),
                                            makeBatch("P3f", numbered(4), QxGeometry::eTriangleFan)});
    QxRefPtr<QxVisual> b = makeVisual("b", {makeBatch("P3f", numbered(3), QxGeometry::eTriangles)});
    a->setTag(wall, true);
    b->setTag(floor, true);
    root->addChild(a.get());
    // Neither a plain spatial nor a visual without batches may add a triangle or stop the walk
    // before the storey, where b hangs one level deeper.
    root->addChild(new QxSpatial());
    root->addChild(new QxVisual());
    root->addChild(storey.get());
    storey->addChild(b.get());

    struct Case
    {
        const char* what;
        std::vector<std::string> triangles;
    };
    // Without a tag set every visual is accepted, whereas an empty set accepts none. A set of tag
    // values lets through the visuals carrying one of them, here b alone.
    RecordingVisitor all(QxNodeVisitor::eTraverseAllChildren);
    RecordingVisitor none(std::set<std::uint32_t>{}, QxNodeVisitor::eTraverseAllChildren);
    RecordingVisitor floors(std::set<std::uint32_t>{floor.getValue()}, QxNodeVisitor::eTraverseAllChildren);
    for (RecordingVisitor* visitor : {&all, &none, &floors})
        root->accept(*visitor);
    EXPECT_EQ(all.mTriangles, (std::vector<std::string>{"a/0:012", "a/1:012", "a/1:023", "b/0:012"}));
    EXPECT_EQ(none.mTriangles, std::vector<std::string>{});
    EXPECT_EQ(floors.mTriangles, std::vector<std::string>{"b/0:012"});

    // The collect visitor gathers the visuals, with or without model, and nothing else.
    QxCollectVisitor collect;
    root->accept(collect);
    std::vector<std::string> names;
    for (const QxRefPtr<QxVisual>& visual : collect.getVisuals())
        names.push_back(visual->getName());
    // The empty name belongs to the visual without batches; the order is that of the walk.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "", "b"}));
}

namespace {

// A square of side 4 centred on the origin at height z, counter-clockwise seen from above unless `facingDown`,
// with its layout cell at `level` of a 64-unit quadtree (-1: none) and its world bound set by hand.
QxVisual* surface(const std::string& name, float z, bool facingDown, int level, QxQuadtreeLayout& layout,
                  const QxSpatialTag& layoutTag)
{
    std::vector<QxVec3f> corners = {QxVec3f(-2, -2, z), QxVec3f(2, -2, z), QxVec3f(-2, 2, z), QxVec3f(2, 2, z)};
    // Exchanging the two middle corners of the strip reverses both of its triangles and still
    // covers the same square.
    if (facingDown)
        std::swap(corners[1], corners[2]);
    QxVisual* visual = makeVisual(name, {makeBatch("P3f", corners, QxGeometry::eTriangleStrip)});
    // Half the square's diagonal is about 2.83, so a radius of 3 encloses it.
    visual->setWorldBound(new QxBoundingSphere(QxVec3f(0, 0, z), 3.0f));
    if (level >= 0) {
        // The first cell of the level will do, since the expected priorities depend on the level
        // alone.
        const int index = static_cast<int>(QxQuadtreeLayout::getFirstTileIndex(static_cast<unsigned>(level)));
        visual->setContext(layoutTag, new QxTileContext(&layout, index, 0, 0, level));
    }
    return visual;
}

} // namespace

// Among the surfaces under the camera, the one of the finest layout cell wins, then the lowest; a visual
// without a cell counts with the cell of the visual met before it.
TEST(CollisionProbe, KeepsTheLowestSurfaceOfTheFinestCell)
{
    QxSpatialTagMap tags;
    const QxSpatialTag layoutTag = tags.getOrCreateTag("spatialLayout");
    QxRefPtr<QxQuadtreeLayout> layout(QxQuadtreeLayout::create(0, 4));
    layout->setRootSize(64.0f);
    struct Surface
    {
        const char* name;
        float z;
        bool facingDown;
        int level;
    };
    struct Case
    {
        const char* what;
        std::vector<Surface> surfaces; // in visiting order
        bool backFaces;
        bool hit;
        float height;
        // The edge length of the winning cell, 64 halved once per level: 32 at level 1, 16 at
        // level 2, 8 at level 3. Smaller wins, and the largest float stands for no cell or no hit.
        float priority;
    };
    // The cellless surface at height 1 inherits the 8 of the floor met before it, ties with it and
    // wins by being lower. Visiting order therefore matters in that case, while the first two
    // cases show that it doesn't when both surfaces have cells.
    const Case cases[] = {
        {"a finer cell wins though higher", {{"ground", 0, false, 1}, {"floor", 2, false, 3}}, false, true, 2, 8},
        {"and also when met first", {{"floor", 2, false, 3}, {"ground", 0, false, 1}}, false, true, 2, 8},
        {"of equal cells the lower wins", {{"upper", 3, false, 2}, {"lower", 1, false, 2}}, false, true, 1, 16},
        {"a surface facing down is not one", {{"ceiling", 5, true, 3}}, false, false, 0, 3.4028235e38f},
        {"unless back faces count", {{"ground", 0, false, 1}, {"ceiling", 5, true, 3}}, true, true, 5, 8},
        {"without a cell, the cell met before",
         {{"floor", 2, false, 3}, {"cellless", 1, false, -1}},
         false,
         true,
         1,
         8},
        {"without any cell, the lowest",
         {{"a", 4, false, -1}, {"b", -1, false, -1}},
         false,
         true,
         -1,
         3.4028235e38f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QxRefPtr<QxNode> root(new QxNode());
        root->setWorldBound(new QxBoundingSphere(QxVec3f(), 100.0f));
        std::set<std::uint32_t> accepted;
        for (const Surface& s : c.surfaces) {
            QxRefPtr<QxVisual> visual(surface(s.name, s.z, s.facingDown, s.level, *layout, layoutTag));
            const QxSpatialTag tag = tags.getOrCreateTag(s.name);
            visual->setTag(tag, true);
            // Each surface's own tag goes into the set, so none is left out by the tag filter and
            // the outcome rests on facing, cell and height.
            accepted.insert(tag.getValue());
            root->addChild(visual.get());
        }
        // The probe starts at height 10, above the highest surface at 5. Its point (0.5, 0.25)
        // lies off the squares' shared diagonal x + y = 0, so just one triangle of each square is
        // under it.
        QxCollisionProbeVisitor probe(QxVec3f(0.5f, 0.25f, 10.0f), accepted, layoutTag, c.backFaces);
        root->accept(probe);
        EXPECT_EQ(probe.hasHit(), c.hit);
        // The height is compared only after a hit, so the 0 in the case without one is never
        // checked; the priority is checked either way.
        if (c.hit) {
            EXPECT_FLOAT_EQ(probe.getHitHeight(), c.height);
        }
        EXPECT_FLOAT_EQ(probe.getHitPriority(), c.priority);
    }

    // The test itself: inside or on an edge of a triangle facing up; facing down only with back faces;
    // outside never. Corners are local; the probe point is (0.5, 0.25).
    struct Triangle
    {
        const char* what;
        float corners[9];
        bool backFaces;
        bool hit;
    };
    // The degenerate corners lie on the line y = x / 2, which runs through the probe point, so a
    // test of the edges alone could take it for a hit. Back faces count there and in the outside
    // case, which rules out facing as the reason for the miss.
    const Triangle triangles[] = {
        {"inside, facing up", {0, 0, 1, 2, 0, 1, 0, 2, 1}, false, true},
        {"on an edge", {0, 0.25f, 1, 2, 0.25f, 1, 0, 2, 1}, false, true},
        {"inside, facing down", {0, 0, 1, 0, 2, 1, 2, 0, 1}, false, false},
        {"inside, facing down, back faces count", {0, 0, 1, 0, 2, 1, 2, 0, 1}, true, true},
        {"outside", {1, 0, 1, 3, 0, 1, 1, 2, 1}, true, false},
        {"degenerate", {0, 0, 1, 1, 0.5f, 1, 2, 1, 1}, true, false},
    };
    for (const Triangle& t : triangles) {
        // The accepted set can be empty because intersectTriangle() is called directly, without a
        // walk that would choose visuals by tag.
        QxCollisionProbeVisitor probe(QxVec3f(0.5f, 0.25f, 10.0f), {}, layoutTag, t.backFaces);
        probe.intersectTriangle(t.corners, t.corners + 3, t.corners + 6);
        EXPECT_EQ(probe.hasHit(), t.hit) << t.what;
    }
}
