#include "objects/QxDebugGeometryLibrary.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexCursor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using Vertex = QxDebugGeometryLibrary::Vertex;
using Triangle = QxDebugGeometryLibrary::Triangle;

// Level n has 4^(n + 1) vertices (no midpoint is shared: every edge is met in both directions) and six
// indices per triangle; every vertex but the tetrahedron's second lies on the unit sphere, its normal its
// position. Beyond what 16-bit indices reach there is no sphere.
TEST(DebugGeometry, SubdividedSphereCountsAndUnitLength)
{
    QxDebugGeometryLibrary library;
    const struct
    {
        int level;
        int vertices;
        int indices;
    } cases[] = {{-1, 4, 24}, {0, 4, 24}, {1, 16, 96}, {2, 64, 384}, {3, 256, 1536}, {7, 65536, 393216}};
    for (const auto& c : cases) {
        QxGeometry* sphere = library.buildSphere(c.level);
        ASSERT_NE(sphere, nullptr) << c.level;
        EXPECT_EQ(library.getSphere(c.level), sphere);
        EXPECT_EQ(sphere->getPrimitiveType(), QxGeometry::eLines);
        QxVertexBuffer* vertices = sphere->getVertexBuffer();
        ASSERT_EQ(vertices->getNbVertices(), c.vertices) << c.level;
        EXPECT_EQ(sphere->getIndexBuffer()->getNbIndices(), c.indices) << c.level;
        QxVertexCursor cursor(vertices);
        for (int i = 0; i < c.vertices; ++i) {
            float p[3], n[3];
            std::memcpy(p, cursor.mPosition + i * cursor.mStride, sizeof p);
            std::memcpy(n, cursor.mNormal + i * cursor.mStride, sizeof n);
            EXPECT_EQ(std::memcmp(p, n, sizeof p), 0);
            if (i != 1) {
                ASSERT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 1.0f, 1e-5f)
                    << c.level << " " << i;
            }
        }
    }
    EXPECT_EQ(library.buildSphere(8), nullptr);
    EXPECT_EQ(library.getSphere(8), nullptr);
}

// Midpoints belong to directed edges: an edge met twice in one direction is split once, the opposite
// direction gets its own vertex; the old vertices stay first and an empty list stays empty.
TEST(DebugGeometry, SubdivisionSharesMidpointsOfDirectedEdges)
{
    std::vector<Vertex> vertices = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::vector<Triangle> triangles = {{0, 1, 2}, {0, 1, 2}};
    QxDebugGeometryLibrary::subdivideSphere(vertices, triangles);
    EXPECT_EQ(vertices.size(), 6u);
    ASSERT_EQ(triangles.size(), 8u);
    EXPECT_EQ(triangles[0].a, 0u);
    EXPECT_EQ(triangles[0].b, 3u);
    EXPECT_EQ(triangles[0].c, 5u);
    EXPECT_EQ(triangles[3].a, 3u);
    EXPECT_EQ(triangles[3].b, 4u);
    EXPECT_EQ(triangles[3].c, 5u);
    EXPECT_NEAR(vertices[3].x, std::sqrt(0.5f), 1e-6f);

    std::vector<Triangle> reversed = {{0, 1, 2}, {1, 0, 2}};
    std::vector<Vertex> corners = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    QxDebugGeometryLibrary::subdivideSphere(corners, reversed);
    EXPECT_EQ(corners.size(), 9u);

    std::vector<Vertex> none;
    std::vector<Triangle> empty;
    QxDebugGeometryLibrary::subdivideSphere(none, empty);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(empty.empty());
}

// The shapes the bounds draw with, and the gizmo: counts and the corners the debugging views rely on.
TEST(DebugGeometry, BoundShapesAndAxes)
{
    QxDebugGeometryLibrary library;
    struct Case
    {
        QxGeometry* geometry;
        int vertices;
        int indices;
        int probe;
        float position[3];
        unsigned char color[4];
    };
    const Case cases[] = {
        {library.buildSphereCircles(), 192, 0, 0, {0, 1, 0}, {255, 0, 0, 255}},
        {library.buildCube(), 8, 24, 6, {1, 1, 1}, {255, 255, 255, 255}},
        {library.buildAxes(), 16, 30, 12, {0.1f, 0, 0.9f}, {0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.geometry, nullptr);
        EXPECT_EQ(c.geometry->getPrimitiveType(), QxGeometry::eLines);
        EXPECT_EQ(c.geometry->getVertexBuffer()->getNbVertices(), c.vertices);
        EXPECT_EQ(c.geometry->getIndexBuffer() ? c.geometry->getIndexBuffer()->getNbIndices() : 0, c.indices);
        QxVertexCursor cursor(c.geometry->getVertexBuffer());
        float p[3];
        std::memcpy(p, cursor.mPosition + c.probe * cursor.mStride, sizeof p);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(p[k], c.position[k], 1e-6f) << c.vertices;
        EXPECT_EQ(std::memcmp(cursor.mColorPtr + c.probe * cursor.mStride, c.color, 4), 0) << c.vertices;
    }
    EXPECT_EQ(library.getAxes(), cases[2].geometry);
}
