/*
 * Checks bounding boxes and spheres through their shared QxBound interface: merging, transforming,
 * plane, ray and containment queries, computing from geometry and models, depth ranges, debug
 * shapes and trace output. Small factories in the anonymous namespace build the bounds and vertex
 * buffers. Many tests are tables of named rows that a loop runs through, with SCOPED_TRACE putting
 * the row's name into a failure message. Results are compared as bounds through boundIs, which
 * forgives rounding in radii, or as plain text where rows yield values of different types.
 */
#include "bounds/QxBoundingBox.h"
#include "bounds/QxBoundingSphere.h"
#include "bounds/QxCullFrustum.h"
#include "camera/QxCamera2.h"
#include "objects/QxDebugGeometryLibrary.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexCursor.h"
#include "transforms/QxTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace {

const float kInf = std::numeric_limits<float>::infinity();

// Returns the base type, so that one table column can hold spheres and boxes alike.
QxRefPtr<QxBound> sphere(QxVec3f c, float r)
{
    return new QxBoundingSphere(c, r);
}
// The second argument is the half size: centre {2, 2, 2} with extent {1, 1, 1} spans 1 to 3 on
// each axis.
QxRefPtr<QxBound> box(QxVec3f c, QxVec3f e)
{
    return new QxBoundingBox(c, e);
}
// A default-constructed sphere is empty, which it expresses as radius -1.
QxRefPtr<QxBound> emptySphere()
{
    return new QxBoundingSphere;
}
QxRefPtr<QxBound> emptyBox()
{
    return new QxBoundingBox;
}

// A geometry whose vertices carry the given positions in `format`; other attributes are left zero.
QxRefPtr<QxGeometry> geometry(const char* format, const std::vector<QxVec3f>& positions)
{
    QxRefPtr<QxVertexFormat> vertexFormat(QxVertexFormat::fromString(format));
    QxRefPtr<QxVertexBuffer> buffer(new QxVertexBuffer(vertexFormat.get(), int(positions.size()), 0));
    // An empty position list gives a buffer of size 0, which has nothing to clear.
    if (buffer->getSize() > 0)
        std::memset(buffer->getData()->getData(), 0, buffer->getSize());
    // The cursor locates the position attribute within a vertex. Its mPosition is null for a
    // format without one, such as "N3fC4b"; the loop condition then leaves the buffer zeroed.
    QxVertexCursor cursor(buffer.get());
    // Stepping by the stride puts interleaved positions into their own vertices. The 12 bytes
    // copied are the three floats of one position.
    for (size_t i = 0; cursor.mPosition && i < positions.size(); ++i)
        std::memcpy(cursor.mPosition + i * cursor.mStride, positions[i].data(), 12);
    return new QxGeometry(QxGeometry::eTriangles, buffer.get(), nullptr);
}

::testing::AssertionResult boundIs(const QxBound& actual, const QxBound& expected)
{
    // Radii compare within a tolerance here; operator== would ask for exact radii.
    const QxBoundingSphere* s = actual.asBoundingSphere();
    const QxBoundingSphere* es = expected.asBoundingSphere();
    // Exact equality decides for two boxes and for a box against a sphere. Two spheres are judged
    // again below.
    bool same = actual == expected;
    // Giving both spheres radius 0 reduces operator== to a comparison of centres. The radii are
    // first tested for equality because two infinite ones differ by NaN, which would fail the
    // tolerance test.
    if (s && es)
        same = QxBoundingSphere(s->getCenter(), 0) == QxBoundingSphere(es->getCenter(), 0) &&
               (s->getRadius() == es->getRadius() || std::fabs(s->getRadius() - es->getRadius()) < 1e-5f);
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.toString() << " instead of " << expected.toString();
}

} // namespace

TEST(Bound, MergesCoverBothOperands)
{
    struct Case
    {
        const char* name;
        // The rows are const, but expand changes the bound behind this pointer, so a target must
        // not be shared between rows.
        QxRefPtr<QxBound> target;
        QxRefPtr<QxBound> other;
        QxRefPtr<QxBound> expected;
    };
    // The table takes clones of this sphere and of the infinite box, so expanding one row's target
    // leaves the bounds of the other rows alone.
    QxBoundingSphere infiniteSphere;
    infiniteSphere.makeInfinite();
    QxBoundingBox infiniteBox;
    infiniteBox.makeInfinite();
    // Expected bounds follow from the spans. The disjoint spheres cover -1..1 and 3..5 on x,
    // together -1..5, hence centre 2 and radius 3. The box and the sphere at x = 3 cover -1..1 and
    // 2..4, together -1..4, hence centre 1.5 and extent 2.5, while y and z stay at 1.
    const Case cases[] = {
        {"empty sphere takes a copy", emptySphere(), sphere({1, 2, 3}, 2), sphere({1, 2, 3}, 2)},
        {"an empty sphere changes nothing", sphere({1, 2, 3}, 2), emptySphere(), sphere({1, 2, 3}, 2)},
        {"the containing sphere wins (inner merged)", sphere({}, 2), sphere({}, 1), sphere({}, 2)},
        {"the containing sphere wins (outer merged)", sphere({}, 1), sphere({}, 2), sphere({}, 2)},
        {"disjoint spheres", sphere({}, 1), sphere({4, 0, 0}, 1), sphere({2, 0, 0}, 3)},
        {"empty sphere circumscribes a box", emptySphere(), box({10, 0, 0}, {1, 1, 1}),
         sphere({10, 0, 0}, std::sqrt(3.0f))},
        {"box takes a sphere", box({}, {1, 1, 1}), sphere({3, 0, 0}, 1), box({1.5f, 0, 0}, {2.5f, 1, 1})},
        {"empty box takes a sphere's cube", emptyBox(), sphere({1, 1, 1}, 2), box({1, 1, 1}, {2, 2, 2})},
        {"box union", box({}, {1, 1, 1}), box({2, 2, 2}, {1, 1, 1}), box({1, 1, 1}, {2, 2, 2})},
        {"an empty box changes nothing", box({}, {1, 1, 1}), emptyBox(), box({}, {1, 1, 1})},
        {"an infinite box makes a sphere infinite", sphere({5, 0, 0}, 1), infiniteBox.clone(),
         infiniteSphere.clone()},
        {"an infinite sphere absorbs a box", infiniteSphere.clone(), box({5, 0, 0}, {1, 1, 1}),
         infiniteSphere.clone()},
        {"an infinite box absorbs a sphere", infiniteBox.clone(), sphere({5, 0, 0}, 1), infiniteBox.clone()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.target->expand(*c.other);
        EXPECT_TRUE(boundIs(*c.target, *c.expected));
    }
}

// The edge cases of the single-bound operations, one table: each row computes a value and names the one
// expected.
TEST(Bound, EdgeCases)
{
    struct Case
    {
        const char* name;
        // Deferred until the loop calls it, so the computation runs under its row's trace.
        // Returning text lets flags, integers, distances and whole bounds share one table.
        std::function<std::string()> actual;
        std::string expected;
    };
    auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
    // Joins the four integers in the order getRect2D stores them: lower and upper end of one axis,
    // then of the other, as the result "0 1 0 1" of the box row shows.
    auto rect = [](const QxRefPtr<QxBound>& b) {
        int r[4];
        b->getRect2D(r);
        return std::to_string(r[0]) + " " + std::to_string(r[1]) + " " + std::to_string(r[2]) + " " +
               std::to_string(r[3]);
    };
    // The normal lies along x, so just the x extent matters. For a half width of 1, d = -1 and d =
    // 1 count as touching and give 0, d = -1.5 gives 1 and d = 1.5 gives -1.
    auto plane = [](const QxRefPtr<QxBound>& b, float d) {
        const float p[4] = {1, 0, 0, d};
        return std::to_string(b->classify(p));
    };
    // The scale applies before the translation: a centre at x = 1 goes to 1 * 2 + 5 = 7. Extents
    // and radii are scaled but not moved, so radius 1.5 becomes 3.
    QxTransform moveAndScale;
    moveAndScale.setTranslation(QxVec3f(5, 0, 0));
    moveAndScale.setScale(2.0f);
    // The rows capture these shared bounds by reference and merely query them. The point (3, 4, 0)
    // lies 2 beyond this box in x and 2 in y, so getDistance gives the square 4 + 4 = 8 and
    // getPointDistance its root, 2.828427.
    const QxRefPtr<QxBound> unitBox = box({}, {1, 2, 3});
    // Unlike the box, a sphere's getDistance is not squared: the point at x = 3 is 3 - 1 = 2 away.
    const QxRefPtr<QxBound> unitSphere = sphere({}, 1);
    // Spans -1..1 on x, so the ray starting at x = 1.5 and running parallel to z passes beside it.
    const QxRefPtr<QxBound> farBox = box({0, 0, -10}, {1, 1, 1});
    // Lies behind a ray that leaves the origin towards +z. The sphere's test accepts the whole
    // line and reports a hit, whereas the box in the same place reports a miss.
    const QxRefPtr<QxBound> farSphere = sphere({0, 0, -10}, 1);

    // The two kinds of bound mark emptiness differently. A sphere is empty at radius -1 but still
    // valid at -0.5; a box is empty as soon as one extent is negative, while an extent of 0 leaves
    // it valid.
    const Case cases[] = {
        {"a radius of -0.5 is valid", [&] { return flag(sphere({}, -0.5f)->isValid()); }, "true"},
        {"a radius of -1 is empty", [&] { return flag(sphere({}, -1)->isValid()); }, "false"},
        {"a flat box is valid",
         [&] {
             return flag(box({}, {1, 0, 1})->isValid());
         },
         "true"},
        {"a negative extent is empty",
         [&] {
             return flag(box({}, {1, -0.1f, 1})->isValid());
         },
         "false"},
        {"an infinite box ignores transforms",
         [&] {
             // The centre has to stay at 0 although the transform moves by 5.
             QxBoundingBox b;
             b.makeInfinite();
             return b.transform(moveAndScale).toString();
         },
         "(center: {0, 0, 0}, extent: {inf, inf, inf})"},
        {"a box moves and scales",
         [&] {
             return box({1, 0, 0}, {1, 2, 3})->transform(moveAndScale).toString();
         },
         "(center: {7, 0, 0}, extent: {2, 4, 6})"},
        {"a sphere moves and scales",
         [&] {
             return sphere({1, 0, 0}, 1.5f)->transform(moveAndScale).toString();
         },
         "(center: {7, 0, 0}, radius: 3)"},
        {"an empty sphere ignores transforms", [&] { return emptySphere()->transform(moveAndScale).toString(); },
         "(center: {0, 0, 0}, radius: -1)"},
        {"box touching a plane from the front", [&] { return plane(unitBox, -1); }, "0"},
        {"box touching a plane from behind", [&] { return plane(unitBox, 1); }, "0"},
        {"box in front of a plane", [&] { return plane(unitBox, -1.5f); }, "1"},
        {"box behind a plane", [&] { return plane(unitBox, 1.5f); }, "-1"},
        {"sphere touching a plane", [&] { return plane(unitSphere, -1) + plane(unitSphere, 1); }, "00"},
        {"sphere clear of a plane", [&] { return plane(unitSphere, -1.5f) + plane(unitSphere, 1.5f); }, "1-1"},
        {"a ray pointing away misses a box",
         [&] { return flag(farBox->intersectsRay(QxVec3f(), QxVec3f(0, 0, 1))); }, "false"},
        {"a ray pointing away still meets a sphere's line",
         [&] { return flag(farSphere->intersectsRay(QxVec3f(), QxVec3f(0, 0, 1))); }, "true"},
        {"a ray pointing at a box hits", [&] { return flag(farBox->intersectsRay(QxVec3f(), QxVec3f(0, 0, -1))); },
         "true"},
        {"a ray beside a box misses",
         [&] { return flag(farBox->intersectsRay(QxVec3f(1.5f, 0, 0), QxVec3f(0, 0, -1))); }, "false"},
        {"an empty box is never hit",
         [&] {
             // The diagonal from (-5, -5, -5) runs through the origin, so any valid box around the
             // origin would be hit. The miss comes from the box being empty.
             const QxVec3f d = QxVec3f(1, 1, 1).normalized();
             return flag(emptyBox()->intersectsRay(QxVec3f(-5, -5, -5), d));
         },
         "false"},
        {"sphere rectangle truncates its upper ends",
         [&] {
             // Covers 0.25 to 0.75 on both axes. Truncation turns the upper end 0.75 into 0, so
             // the rectangle has no width.
             return rect(sphere({0.5f, 0.5f, 0}, 0.25f));
         },
         "0 0 0 0"},
        {"box rectangle rounds outwards",
         [&] {
             // The same span as in the sphere row, but here the upper end 0.75 is rounded up to 1.
             return rect(box({0.5f, 0.5f, 0}, {0.25f, 0.25f, 0.25f}));
         },
         "0 1 0 1"},
        {"sphere contains points strictly",
         [&] {
             // Two answers in one string: a point at distance 1 equals the radius and is outside,
             // one at 0.5 is inside.
             return flag(unitSphere->contains(QxVec3f(1, 0, 0), 0)) +
                    flag(unitSphere->contains(QxVec3f(0.5f, 0, 0), 0));
         },
         "falsetrue"},
        {"2D sphere containment is inclusive and ignores z",
         [&] { return flag(unitSphere->contains2D(QxVec3f(1, 0, 50), 0)); }, "true"},
        {"a box contains its faces", [&] { return flag(unitBox->contains(QxVec3f(1, 2, 3), 0)); }, "true"},
        {"box inside a sphere",
         [&] {
             // The box's corners are sqrt(3), about 1.732, from the centre and so within radius 2.
             return flag(sphere({}, 2)->contains(*box({}, {1, 1, 1}), 0));
         },
         "true"},
        {"box corner out of a sphere",
         [&] {
             // One corner outside is enough. With the centre at x = 0.1, the corners at x = -0.9
             // are about 1.676 away and inside radius 1.7, those at x = 1.1 about 1.792 away and
             // outside.
             return flag(sphere({}, 1.7f)->contains(*box({0.1f, 0, 0}, {1, 1, 1}), 0));
         },
         "false"},
        {"sphere inside a box", [&] { return flag(unitBox->contains(*unitSphere, 0)); }, "true"},
        {"nothing is inside an empty bound", [&] { return flag(emptyBox()->contains(*unitSphere, 0)); }, "false"},
        {"sphere distance", [&] { return std::to_string(unitSphere->getDistance(QxVec3f(3, 0, 0))); }, "2.000000"},
        {"box distance is squared", [&] { return std::to_string(unitBox->getDistance(QxVec3f(3, 4, 0))); },
         "8.000000"},
        {"box point distance", [&] { return std::to_string(unitBox->getPointDistance(QxVec3f(3, 4, 0))); },
         "2.828427"},
        {"centering a box on the origin keeps its farthest corner",
         [&] {
             // The farthest corner is (2, -2, 1), sqrt(4 + 4 + 1) = 3 from the origin. That
             // distance becomes the extent on all three axes, not the per-axis reach of 2, 2 and
             // 1.
             QxRefPtr<QxBound> b = box({1, -1, 0}, {1, 1, 1});
             b->centerOnOrigin();
             return b->toString();
         },
         "(center: {0, 0, 0}, extent: {3, 3, 3})"},
        {"centering leaves an empty box empty",
         [&] {
             QxRefPtr<QxBound> b = emptyBox();
             b->centerOnOrigin();
             return flag(b->isValid());
         },
         "false"},
        {"infinite boxes are equal",
         [&] {
             // Equality must hold for infinite extents, which a comparison by difference would
             // miss, since infinity minus infinity is NaN.
             QxBoundingBox a, b;
             a.makeInfinite();
             b.makeInfinite();
             return flag(a == b);
         },
         "true"},
        {"a sphere never equals a box",
         [&] {
             return flag(*sphere({}, 1) == *box({}, {1, 1, 1}));
         },
         "false"},
        {"box debug matrix",
         [&] {
             // Elements 0, 5 and 10 hold the extent as scale, 12 to 14 the centre as translation.
             // Single-digit values make the joined text "456123" unambiguous.
             const QxMatrix4f m = box({1, 2, 3}, {4, 5, 6})->getDebugMatrix();
             return std::to_string(int(m[0])) + std::to_string(int(m[5])) + std::to_string(int(m[10])) +
                    std::to_string(int(m[12])) + std::to_string(int(m[13])) + std::to_string(int(m[14]));
         },
         "456123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual(), c.expected);
    }
}

TEST(Bound, ComputedFromGeometryAndModels)
{
    // Uneven in z, so that the two kinds of bound get different centres. The box takes the middle
    // of the range 0..2, z = 1; the sphere takes the average of the vertices, z = 2 / 4 = 0.5.
    const std::vector<QxVec3f> corners = {{0, 0, 0}, {2, 0, 0}, {0, 4, 0}, {2, 4, 2}};
    struct Case
    {
        const char* name;
        QxRefPtr<QxGeometry> geometry;
        QxRefPtr<QxBound> expectedSphere;
        QxRefPtr<QxBound> expectedBox;
    };
    // The vertex (2, 4, 2) is farthest from the average: sqrt(1 + 4 + 2.25), about 2.69, against
    // about 2.29 for the origin.
    const float farthest = (QxVec3f(2, 4, 2) - QxVec3f(1, 2, 0.5f)).length();
    const Case cases[] = {
        {"position first", geometry("P3f", corners), sphere({1, 2, 0.5f}, farthest), box({1, 2, 1}, {1, 2, 1})},
        {"position after other attributes", geometry("C4bT02fP3fN3f", corners), sphere({1, 2, 0.5f}, farthest),
         box({1, 2, 1}, {1, 2, 1})},
        {"no vertices", geometry("P3f", {}), emptySphere(), emptyBox()},
        {"no position attribute", geometry("N3fC4b", corners), emptySphere(), emptyBox()},
        {"no geometry", nullptr, emptySphere(), emptyBox()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A bound computed from a geometry replaces what the bound held.
        QxRefPtr<QxBound> s = sphere({100, 0, 0}, 1);
        // The old bounds lie near x = 100, far from the vertices, so anything kept of them would
        // show in the result.
        QxRefPtr<QxBound> b = box({100, 0, 0}, {1, 1, 1});
        s->computeFromGeometry(c.geometry.get());
        b->computeFromGeometry(c.geometry.get());
        EXPECT_TRUE(boundIs(*s, *c.expectedSphere));
        EXPECT_TRUE(boundIs(*b, *c.expectedBox));
    }

    // A model's batches merge into the bound, which is not reset first; missing geometry adds nothing.
    QxRefPtr<QxModel> model(new QxModel);
    // The temporary reference returned by geometry() ends with this statement, so the batch has to
    // hold one of its own.
    model->addRenderBatch(new QxRenderBatch(geometry("P3f", {{0, 0, 0}, {1, 1, 1}}).get()));
    model->addRenderBatch(new QxRenderBatch);
    model->addRenderBatch(new QxRenderBatch(geometry("P3fC4b", {{3, 1, 1}, {2, 0, 0}}).get()));
    // A single point, which still counts because zero extents are valid. Joined with the batches'
    // x range 0..3 it gives -1..3, hence centre 1 and extent 2.
    QxBoundingBox fromModel(QxVec3f(-1, 0, 0), QxVec3f(0, 0, 0));
    fromModel.expandByModel(model.get());
    EXPECT_TRUE(boundIs(fromModel, QxBoundingBox(QxVec3f(1, 0.5f, 0.5f), QxVec3f(2, 0.5f, 0.5f))));
}

TEST(Bound, DepthRangeAlongTheView)
{
    QxCamera2 camera(true);
    // A 90 degree field of view with aspect 1 puts the side planes at 45 degrees, so the expected
    // depths can be worked out by hand.
    camera.setPerspective(90.0f, 1.0f, 1.0f, 100.0f);
    QxCullFrustum frustum;
    frustum.setFromCamera(camera);
    QxCullFrustum noSidePlanes = frustum;
    // Keeps planes 0 and 1 active and switches the side planes off.
    noSidePlanes.setMask(0x3u);
    QxCullFrustum rightPlaneOnly = frustum;
    // Bit 5 stands for the right plane.
    rightPlaneOnly.setMask(1u << 5);

    struct Case
    {
        const char* name;
        QxRefPtr<QxBound> bound;
        // Points at one of the local frustums above, which must outlive the table.
        const QxCullFrustum* frustum;
        float nearDepth;
        float farDepth;
    };
    // The camera looks along -z, so depth is -z. The sphere gives 10 - 2 and 10 + 2 whatever its
    // x. The unclipped box gives 10 - 5 and 10 + 5. Against the right plane its inner side x = 8
    // enters the view at depth 8. The box around the camera spans depths -1..5, and its near end
    // is raised to 0.
    const Case cases[] = {
        {"sphere: centre depth -/+ radius", sphere({3, 0, -10}, 2), &frustum, 8, 12},
        // A box's depth extent is the projection of its extent on the view direction when no side plane
        // is active.
        {"box without side planes", box({8.5f, 0, -10}, {0.5f, 1, 5}), &noSidePlanes, 5, 15},
        // The right plane is x = -z here: the box's near end (z = -5, x = 8..9) lies outside, so the range
        // starts where its edges cross the plane.
        {"box clipped by the right plane", box({8.5f, 0, -10}, {0.5f, 1, 5}), &rightPlaneOnly, 8, 15},
        {"camera inside a box", box({0, 0, -2}, {3, 3, 3}), &frustum, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No row expects a negative depth, so a value that computeDepthRange leaves unset fails
        // the check.
        float nearDepth = -1, farDepth = -1;
        c.bound->computeDepthRange(camera, *c.frustum, nearDepth, farDepth);
        EXPECT_NEAR(nearDepth, c.nearDepth, 1e-4f);
        EXPECT_NEAR(farDepth, c.farDepth, 1e-4f);
    }
}

TEST(Bound, DebugShapesAreBuiltOnceAndShared)
{
    QxDebugGeometryLibrary library;
    QxRefPtr<QxGeometry> first, second, cube;
    // The two spheres differ in centre and radius yet must get the same geometry, which works
    // because the shape is a unit one and the debug matrix places it.
    QxBoundingSphere(QxVec3f(), 1).setDebugGeometry(library, first);
    QxBoundingSphere(QxVec3f(1, 2, 3), 5).setDebugGeometry(library, second);
    QxBoundingBox(QxVec3f(), QxVec3f(1, 1, 1)).setDebugGeometry(library, cube);
    // Stops the test here, since the following lines dereference the pointer.
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_NE(first.get(), cube.get());
    EXPECT_EQ(first->getPrimitiveType(), QxGeometry::eLines);
    EXPECT_EQ(first->getVertexBuffer()->getNbVertices(), 192);
    EXPECT_EQ(first->getVertexBuffer()->getFormat()->toString(), "P3fC4b");
    // The circles lie on the unit sphere, so the sphere's debug matrix scales them onto the bound.
    QxBoundingSphere circlesBound;
    circlesBound.computeFromGeometry(first.get());
    EXPECT_NEAR(circlesBound.getRadius(), 1.0f, 1e-5f);
    QxBoundingBox cubeBound;
    cubeBound.computeFromGeometry(cube.get());
    EXPECT_TRUE(boundIs(cubeBound, QxBoundingBox(QxVec3f(), QxVec3f(1, 1, 1))));
    // A cube has 12 edges, at two indices each.
    EXPECT_EQ(cube->getIndexBuffer()->getNbIndices(), 24);
}

TEST(Bound, TraceWritesTheBoxWithItsSourceLine)
{
    ::testing::internal::CaptureStderr();
    qxTraceBox("QxLayout.cpp", 42, "tile", QxBoundingBox(QxVec3f(1, 2, 3), QxVec3f(0.5f, 0.25f, 4)));
    // Ends the capture that was started before the trace call and returns its text.
    const std::string output = ::testing::internal::GetCapturedStderr();
    // The source line is right-aligned to six characters, here four blanks and "42".
    EXPECT_NE(output.find("QxLayout.cpp:    42]"), std::string::npos) << output;
    EXPECT_NE(output.find("tile: BoundingBox center 1.000000 2.000000 3.000000 extent 0.500000 0.250000 4.000000"),
              std::string::npos)
        << output;
}
