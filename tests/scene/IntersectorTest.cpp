/*
 * Exercises the path from a visual's batches down to single triangles, and the picking built on
 * top of it. A recording subclass turns the triangle callbacks into text, so tables of batches can
 * be compared with the exact triangles, order and winding. The later tests offer world bounds,
 * visuals and a bare triangle to the pick intersector and the ray-triangle function. Intersectors
 * keep what they have met so far, so a fresh one is made wherever table rows must not influence
 * each other.
 */
#include "support/GeometryBuilders.h"

#include "bounds/QxBoundingBox.h"
#include "bounds/QxBoundingSphere.h"
#include "camera/QxPickIntersector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records "geometry:primitive:corners" for every triangle, corners by vertex number.
class RecordingIntersector : public QxIntersector
{
public:
    using QxIntersector::QxIntersector;
    // Applies accepts() itself before handing over to the base walk, because the base method
    // returns nothing that would tell whether the node was turned away. A null node, a node that
    // is no visual and a visual without a model leave no name behind.
    void intersect(QxSpatial* node) override
    {
        if (node && node->asVisual() && node->asVisual()->getModel() && accepts(*node))
            mTested.push_back(node->getName());
        QxIntersector::intersect(node);
    }
    // The geometry and primitive index are read inside the callback, so they must already describe
    // the triangle being delivered. Corners are identified by their x coordinate: the tests rely
    // on numbered() giving vertex n an x of n, so x values 1, 3 and 2 are written as 132. Vertex
    // numbers above 9 would make the text ambiguous.
    void intersectTriangle(const float* a, const float* b, const float* c) override
    {
        if (!mTriangles.empty())
            mTriangles += ' ';
        mTriangles += std::to_string(getGeometryIndex()) + ":" + std::to_string(getPrimitiveIndex()) + ":" +
                      std::to_string(int(a[0])) + std::to_string(int(b[0])) + std::to_string(int(c[0]));
    }
    // In order of delivery, with one space between triangles; it stays empty for batches that are
    // skipped.
    std::string mTriangles;
    std::vector<std::string> mTested;
};

} // namespace

TEST(Intersector, WalksTheTrianglesOfEveryBatchByPrimitiveTypeAndIndexKind)
{
    struct Case
    {
        const char* what;
        const char* format;
        int nbVertices;
        int primitive;
        std::vector<unsigned> indices;
        // Bytes per index: 1, 2 or 4 in the indexed rows, 0 in those without indices.
        int indexSize;
        const char* expected;
    };
    // In a strip, odd triangles have their last two corners swapped: vertices 1, 2, 3 arrive as
    // 132, and with the indices 4 3 2 1 0 the second triangle 3, 2, 1 arrives as 312. A list of
    // five indices makes one triangle and leaves two over. Index 9 among three vertices costs only
    // the triangle that uses it; the one before it is still delivered.
    const Case cases[] = {
        {"list without indices", "P3f", 6, QxGeometry::eTriangles, {}, 0, "0:0:012 0:1:345"},
        {"list ignores leftover indices", "P3f", 4, QxGeometry::eTriangles, {0, 1, 2, 3, 2}, 2, "0:0:012"},
        {"strip keeps its winding", "P3f", 5, QxGeometry::eTriangleStrip, {}, 0, "0:0:012 0:1:132 0:2:234"},
        {"fan", "P3f", 5, QxGeometry::eTriangleFan, {}, 0, "0:0:012 0:1:023 0:2:034"},
        {"strip, 8-bit indices",
         "P3f",
         5,
         QxGeometry::eTriangleStrip,
         {4, 3, 2, 1, 0},
         1,
         "0:0:432 0:1:312 0:2:210"},
        {"list, 32-bit indices", "P3f", 3, QxGeometry::eTriangles, {2, 1, 0}, 4, "0:0:210"},
        {"position after a colour", "C4bP3f", 3, QxGeometry::eTriangles, {}, 0, "0:0:012"},
        {"unaligned positions", "C3bP3f", 3, QxGeometry::eTriangles, {}, 0, "0:0:012"},
        {"four-float positions", "P4f", 3, QxGeometry::eTriangles, {}, 0, "0:0:012"},
        {"two-float positions are skipped", "P2f", 3, QxGeometry::eTriangles, {}, 0, ""},
        {"no position is skipped", "N3f", 3, QxGeometry::eTriangles, {}, 0, ""},
        {"lines are skipped", "P3f", 4, QxGeometry::eLines, {}, 0, ""},
        {"an index past the vertices drops its triangle",
         "P3f",
         3,
         QxGeometry::eTriangles,
         {0, 1, 2, 0, 1, 9},
         2,
         "0:0:012"},
    };
    for (const Case& c : cases) {
        QxRefPtr<QxVisual> visual =
            makeVisual("v", {makeBatch(c.format, numbered(c.nbVertices), c.primitive, c.indices, c.indexSize)});
        RecordingIntersector recorder;
        recorder.intersect(visual.get());
        EXPECT_EQ(recorder.mTriangles, c.expected) << c.what;
    }

    // The geometry index counts the batches of the visual, while the primitive index starts again
    // at 0 in each batch.
    QxRefPtr<QxVisual> twoBatches = makeVisual("v", {makeBatch("P3f", numbered(3), QxGeometry::eTriangles),
                                                     makeBatch("P3f", numbered(4), QxGeometry::eTriangleStrip)});
    RecordingIntersector recorder;
    recorder.intersect(twoBatches.get());
    EXPECT_EQ(recorder.mTriangles, "0:0:012 1:0:012 1:1:132");
}

TEST(Intersector, TestsOnlyVisualsWithAnAcceptedTag)
{
    QxRefPtr<QxVisual> plain = makeVisual("plain", {makeBatch("P3f", numbered(3), QxGeometry::eTriangles)});
    QxRefPtr<QxVisual> a = makeVisual("a", {makeBatch("P3f", numbered(3), QxGeometry::eTriangles)});
    QxRefPtr<QxVisual> b = makeVisual("b", {makeBatch("P3f", numbered(3), QxGeometry::eTriangles)});
    // A node that is no visual: even the intersector that accepts everything must not list it.
    QxRefPtr<QxSpatial> group = new QxSpatial();
    a->setTag(QxSpatialTag(1), true);
    b->setTag(QxSpatialTag(2), true);

    RecordingIntersector all;
    // An empty set is not the same as no set: it accepts nothing, while the default constructor
    // accepts tagged and untagged visuals alike.
    RecordingIntersector none(std::set<std::uint32_t>{});
    RecordingIntersector onlyA(std::set<std::uint32_t>{1});
    struct Case
    {
        const char* what;
        RecordingIntersector* intersector;
        std::vector<std::string> tested;
    };
    const Case cases[] = {{"built without tags", &all, {"plain", "a", "b"}},
                          {"built from an empty set", &none, {}},
                          {"built from one tag", &onlyA, {"a"}}};
    for (const Case& c : cases) {
        for (QxSpatial* node : {static_cast<QxSpatial*>(plain.get()), static_cast<QxSpatial*>(a.get()),
                                static_cast<QxSpatial*>(b.get()), group.get()})
            c.intersector->intersect(node);
        EXPECT_EQ(c.intersector->mTested, c.tested) << c.what;
        // Ties the recorder's own accepts() check to the base walk: triangles must arrive exactly
        // when a name was noted.
        EXPECT_EQ(c.intersector->mTriangles.empty(), c.tested.empty()) << c.what;
    }
}

TEST(LineSegmentIntersector, TestsWorldBoundsAgainstTheRay)
{
    QxPickIntersector ray(QxVec3f(0, 0, 0), QxVec3f(0, 0, -1), nullptr, QxSpatialTag(), true);
    EXPECT_FALSE(ray.hasHit());
    EXPECT_EQ(ray.getHitNode(), nullptr);
    EXPECT_EQ(ray.getHitGeometryIndex(), -1);

    struct Case
    {
        const char* what;
        QxBound* bound;
        bool expected;
    };
    // Boxes are given by centre and half size, so the first one spans z from 4 to 6 while the ray
    // runs from 0 towards negative z. The sphere at the same place is accepted, since spheres are
    // tested against the whole line; a bound test may let too much through, as hits behind the
    // origin are dropped later, triangle by triangle. The last sphere is 5 away from the line with
    // a radius of 1.
    const Case cases[] = {
        {"box wholly behind the origin", new QxBoundingBox(QxVec3f(0, 0, 5), QxVec3f(1, 1, 1)), false},
        {"sphere centred on the line behind the origin", new QxBoundingSphere(QxVec3f(0, 0, 5), 1.0f), true},
        {"box ahead", new QxBoundingBox(QxVec3f(0, 0, -5), QxVec3f(1, 1, 1)), true},
        {"box around the origin", new QxBoundingBox(QxVec3f(0, 0, 0), QxVec3f(1, 1, 1)), true},
        {"sphere beside the line", new QxBoundingSphere(QxVec3f(5, 0, -5), 1.0f), false},
        {"no world bound", nullptr, false},
    };
    for (const Case& c : cases) {
        QxRefPtr<QxSpatial> node = new QxSpatial();
        node->setWorldBound(c.bound);
        EXPECT_EQ(ray.intersectsBound(*node), c.expected) << c.what;
    }
}

TEST(PickIntersector, KeepsTheNearestVisibleHitAlongTheRay)
{
    // The camera at height 10 looks straight down.
    const QxVec3f origin(0, 0, 10), down(0, 0, -1);
    // A strip whose middle triangle (swapped to keep the winding) lies under the camera, as the second
    // batch of its visual.
    std::vector<QxVec3f> strip = {QxVec3f(-2, 1, 1), QxVec3f(-1, -1, 1), QxVec3f(0, 1, 1), QxVec3f(1, -1, 1),
                                  QxVec3f(2, 1, 1)};
    QxRefPtr<QxVisual> stripVisual = makeVisual(
        "strip", {makeBatch("P3f", {QxVec3f(5, 5, 0), QxVec3f(6, 5, 0), QxVec3f(5, 6, 0)}, QxGeometry::eTriangles),
                  makeBatch("P3f", strip, QxGeometry::eTriangleStrip)});
    // intersectsBound() refuses a node without a world bound, so this visual needs one that the
    // ray crosses.
    stripVisual->setWorldBound(new QxBoundingSphere(QxVec3f(0, 0, 1), 10.0f));
    struct Case
    {
        const char* what;
        std::vector<QxRefPtr<QxVisual>> visuals; // in the order the bins offer them
        bool backFaceCulling;
        const char* expected; // "" for no hit
        float hitZ;
        int geometryIndex;
        int primitiveIndex;
    };
    // The third argument of triangleAt() turns the triangle's back to the camera, the fourth moves
    // its node: a triangle at z 0 in a node moved by 3 is hit at 3, so hit points are in world
    // space. On equal distances a later hit must not replace the earlier one.
    const Case cases[] = {
        {"the nearer one, though found last",
         {triangleAt("far", 0), triangleAt("near", 5)},
         true,
         "near",
         5,
         0,
         0},
        {"equal distances: the first found",
         {triangleAt("first", 2), triangleAt("second", 2)},
         true,
         "first",
         2,
         0,
         0},
        {"back faces ignored", {triangleAt("back", 5, true), triangleAt("front", 0)}, true, "front", 0, 0, 0},
        {"back faces kept without culling",
         {triangleAt("back", 5, true), triangleAt("front", 0)},
         false,
         "back",
         5,
         0,
         0},
        {"behind the camera ignored", {triangleAt("behind", 20), triangleAt("ahead", 0)}, true, "ahead", 0, 0, 0},
        {"only behind the camera: no hit", {triangleAt("behind", 20)}, true, "", 0, -1, 0},
        {"in the node's own frame", {triangleAt("moved", 0, false, QxVec3f(0, 0, 3))}, true, "moved", 3, 0, 0},
        {"strip triangle in the second batch", {stripVisual}, true, "strip", 1, 1, 1},
    };
    for (const Case& c : cases) {
        QxPickIntersector pick(origin, down, nullptr, QxSpatialTag(), c.backFaceCulling);
        for (const QxRefPtr<QxVisual>& visual : c.visuals)
            pick.intersect(visual.get());
        EXPECT_EQ(pick.hasHit(), c.expected[0] != '\0') << c.what;
        EXPECT_EQ(pick.getHitNode() ? pick.getHitNode()->getName() : "", c.expected) << c.what;
        EXPECT_EQ(pick.getHitGeometryIndex(), c.geometryIndex) << c.what;
        // Without a hit, only the node and the geometry index have defined values to compare; the
        // row's remaining numbers are fillers.
        if (!pick.hasHit())
            continue;
        EXPECT_EQ(pick.getHitPrimitiveIndex(), c.primitiveIndex) << c.what;
        EXPECT_NEAR(pick.getHitPoint()[2], c.hitZ, 1e-5f) << c.what;
        EXPECT_NEAR(pick.getHitPoint()[0], 0.0f, 1e-5f) << c.what;
        // The direction has length 1, so the nearest value is a plain distance: from height 10 to
        // a hit at z 3 it is 7.
        EXPECT_NEAR(pick.getNearest(), 10.0f - c.hitZ, 1e-5f) << c.what;
    }
}

TEST(PickIntersector, AcceptsOnlyTaggedVisualsWhenGivenTags)
{
    QxRefPtr<QxVisual> untagged = triangleAt("untagged", 5);
    QxRefPtr<QxVisual> pickable = triangleAt("pickable", 0);
    pickable->setTag(QxSpatialTag(7), true);
    const std::set<std::uint32_t> tags = {7};
    // The untagged triangle is the nearer one, 5 against 10 from the origin, so it would win if
    // the tags were ignored. Tag 3 plays no part in the choice and is only handed back by
    // getLayoutTag().
    QxPickIntersector pick(QxVec3f(0, 0, 10), QxVec3f(0, 0, -1), &tags, QxSpatialTag(3), true);
    pick.intersect(untagged.get());
    pick.intersect(pickable.get());
    ASSERT_TRUE(pick.hasHit());
    EXPECT_EQ(pick.getHitNode(), pickable.get());
    EXPECT_EQ(pick.getLayoutTag(), QxSpatialTag(3));
}

TEST(RayTriangle, ReportsHitsOnBothSidesOfTheOriginButNotParallelRays)
{
    const QxVec3f pa(-1, -1, 0), pb(1, -1, 0), pc(0, 1, 0);
    struct Case
    {
        const char* what;
        QxVec3f origin;
        QxVec3f direction;
        bool hit;
    };
    // A hit behind the origin still counts here, so callers that want only what lies ahead must
    // check the side themselves, as picking does.
    const Case cases[] = {
        {"ahead", QxVec3f(0, 0, 5), QxVec3f(0, 0, -1), true},
        {"behind the origin", QxVec3f(0, 0, -5), QxVec3f(0, 0, -1), true},
        {"parallel to the plane", QxVec3f(0, 0, 5), QxVec3f(1, 0, 0), false},
        {"beside the triangle", QxVec3f(3, 0, 5), QxVec3f(0, 0, -1), false},
    };
    for (const Case& c : cases) {
        // A start value that no row expects, so a hit reported without writing the point fails the
        // checks below.
        QxVec3f hit(9, 9, 9);
        EXPECT_EQ(intersectRayTriangle(c.origin, c.direction, pa, pb, pc, hit), c.hit) << c.what;
        if (c.hit) {
            EXPECT_NEAR(hit[0], c.origin[0], 1e-6f) << c.what;
            EXPECT_NEAR(hit[2], 0.0f, 1e-6f) << c.what;
        }
    }
}
