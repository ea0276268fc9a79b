/*
 * Builds line meshes: circles, a cube, axes and subdivided spheres, coloured by axis or by
 * position. The fixed shapes pass vertex tables to makeLines; buildSphere instead grows a
 * tetrahedron through subdivideSphere and fills its buffers itself. Each successful build makes a
 * new geometry, stores it in the library and returns a plain pointer, so the library's reference
 * keeps it alive until a rebuild of the same shape replaces it.
 */
#include "objects/QxDebugGeometryLibrary.h"

#include "renderer/QxGeometry.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexCursor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace {

// Staging form of a vertex: position and colour are copied separately, so its layout need not
// match that of the buffer.
struct ColoredVertex
{
    float mPosition[3];
    uint8_t mColor[4];
};

// Line geometry in "P3fC4b" over the given vertices, with 16-bit indices when any are given.
QxGeometry* makeLines(const ColoredVertex* vertices, int nbVertices, const uint16_t* indices, int nbIndices)
{
    QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString("P3fC4b"));
    QxRefPtr<QxVertexBuffer> vertexBuffer(
        new QxVertexBuffer(format.get(), nbVertices, QxGraphicsBuffer::eUsageStatic));
    QxVertexCursor cursor(vertexBuffer.get());
    for (int i = 0; i < nbVertices; ++i) {
        std::memcpy(cursor.mPosition + i * cursor.mStride, vertices[i].mPosition, sizeof vertices[i].mPosition);
        std::memcpy(cursor.mColorPtr + i * cursor.mStride, vertices[i].mColor, sizeof vertices[i].mColor);
    }
    // Stays null without indices; the vertices are then taken in pairs, in order.
    QxRefPtr<QxIndexBuffer> indexBuffer;
    if (nbIndices > 0) {
        indexBuffer = new QxIndexBuffer(nbIndices, 2, QxGraphicsBuffer::eUsageStatic);
        std::memcpy(indexBuffer->getData()->getData(), indices, sizeof(uint16_t) * nbIndices);
    }
    // A bare new object: the caller has to put it into a reference pointer.
    return new QxGeometry(QxGeometry::eLines, vertexBuffer.get(), indexBuffer.get());
}

std::uint8_t toColorByte(float unit)
{
    // Maps -1..1 to 0..255 and drops the fraction: 0 gives 127.5, stored as 127. The clamp keeps
    // out-of-range input from overflowing the byte.
    return static_cast<std::uint8_t>(std::clamp((unit + 1.0f) * 0.5f * 255.0f, 0.0f, 255.0f));
}

} // namespace

QxDebugGeometryLibrary::QxDebugGeometryLibrary() = default;

QxDebugGeometryLibrary::~QxDebugGeometryLibrary() = default;

QxGeometry* QxDebugGeometryLibrary::buildSphereCircles()
{
    // Three great circles of 32 segments each, every segment its own pair of vertices: x = 0 red,
    // y = 0 green, z = 0 blue.
    const int segments = 32;
    // Pi / 16, so 32 steps make the full turn and the last segment ends where the first began.
    const float step = float(M_PI) * 0.0625f;
    ColoredVertex vertices[3 * 2 * segments];
    for (int i = 0; i < segments; ++i) {
        for (int end = 0; end < 2; ++end) {
            const float a = float(i + end) * step;
            const float c = std::cos(a), s = std::sin(a);
            // Each circle fills its own block of 64 vertices: the last end point (i = 31, end = 1)
            // lands at 63, 127 and 191.
            vertices[2 * i + end] = {{0.0f, c, s}, {255, 0, 0, 255}};
            vertices[2 * segments + 2 * i + end] = {{c, 0.0f, s}, {0, 255, 0, 255}};
            vertices[4 * segments + 2 * i + end] = {{c, s, 0.0f}, {0, 0, 255, 255}};
        }
    }
    mSphereCircles = makeLines(vertices, 3 * 2 * segments, nullptr, 0);
    return mSphereCircles.get();
}

QxGeometry* QxDebugGeometryLibrary::buildCube()
{
    // Each colour channel follows its coordinate, -1 giving 0 and 1 giving 255, so the corner (1,
    // -1, 1) is magenta.
    static const ColoredVertex vertices[8] = {
        {{-1, -1, -1}, {0, 0, 0, 255}},    {{1, -1, -1}, {255, 0, 0, 255}},  {{1, 1, -1}, {255, 255, 0, 255}},
        {{-1, 1, -1}, {0, 255, 0, 255}},   {{-1, -1, 1}, {0, 0, 255, 255}},  {{1, -1, 1}, {255, 0, 255, 255}},
        {{1, 1, 1}, {255, 255, 255, 255}}, {{-1, 1, 1}, {0, 255, 255, 255}},
    };
    // Four edges at z = -1, four at z = 1, then four joining each corner i to i + 4.
    static const uint16_t indices[24] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};
    mCube = makeLines(vertices, 8, indices, 24);
    return mCube.get();
}

QxGeometry* QxDebugGeometryLibrary::buildAxes()
{
    const uint8_t x[4] = {255, 0, 0, 255}, y[4] = {0, 255, 0, 255}, z[4] = {0, 0, 255, 255};
    // Vertex 0 is shared by the three shafts; each axis then has its tip (1, 6 and 11) and four
    // arrowhead ends set back to 0.9.
    const ColoredVertex vertices[16] = {
        {{0, 0, 0}, {0, 0, 0, 255}},
        {{1, 0, 0}, {x[0], x[1], x[2], x[3]}},
        {{0.9f, 0.1f, 0}, {x[0], x[1], x[2], x[3]}},
        {{0.9f, -0.1f, 0}, {x[0], x[1], x[2], x[3]}},
        {{0.9f, 0, 0.1f}, {x[0], x[1], x[2], x[3]}},
        {{0.9f, 0, -0.1f}, {x[0], x[1], x[2], x[3]}},
        {{0, 1, 0}, {y[0], y[1], y[2], y[3]}},
        {{0.1f, 0.9f, 0}, {y[0], y[1], y[2], y[3]}},
        {{-0.1f, 0.9f, 0}, {y[0], y[1], y[2], y[3]}},
        {{0, 0.9f, 0.1f}, {y[0], y[1], y[2], y[3]}},
        {{0, 0.9f, -0.1f}, {y[0], y[1], y[2], y[3]}},
        {{0, 0, 1}, {z[0], z[1], z[2], z[3]}},
        {{0.1f, 0, 0.9f}, {z[0], z[1], z[2], z[3]}},
        {{-0.1f, 0, 0.9f}, {z[0], z[1], z[2], z[3]}},
        {{0, 0.1f, 0.9f}, {z[0], z[1], z[2], z[3]}},
        {{0, -0.1f, 0.9f}, {z[0], z[1], z[2], z[3]}},
    };
    static const uint16_t indices[30] = {0, 1, 1, 2, 1,  3, 1,  4,  1,  5,  0,  6,  6,  7,  6,
                                         8, 6, 9, 6, 10, 0, 11, 11, 12, 11, 13, 11, 14, 11, 15};
    mAxes = makeLines(vertices, 16, indices, 30);
    return mAxes.get();
}

QxGeometry* QxDebugGeometryLibrary::getSphere(int level) const
{
    auto found = mSpheres.find(level);
    return found != mSpheres.end() ? found->second.get() : nullptr;
}

QxGeometry* QxDebugGeometryLibrary::buildSphere(int level)
{
    // Level n has 4^(n + 1) vertices: 16-bit indices reach level 7.
    if (level > mscDeepestSphereLevel)
        return nullptr;
    std::vector<Vertex> vertices;
    std::vector<Triangle> triangles;
    makeTetrahedron(vertices, triangles);
    for (int i = 0; i < level; ++i)
        subdivideSphere(vertices, triangles);

    QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString("P3fN3fC4b"));
    QxRefPtr<QxVertexBuffer> vertexBuffer(
        new QxVertexBuffer(format.get(), int(vertices.size()), QxGraphicsBuffer::eUsageStatic));
    QxVertexCursor cursor(vertexBuffer.get());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Vertex& v = vertices[i];
        const float position[3] = {v.x, v.y, v.z};
        const uint8_t color[4] = {toColorByte(v.x), toColorByte(v.y), toColorByte(v.z), 255};
        std::memcpy(cursor.mPosition + i * cursor.mStride, position, sizeof position);
        // The position doubles as the normal, as it does for a unit sphere centred on the origin.
        std::memcpy(cursor.mNormal + i * cursor.mStride, position, sizeof position);
        std::memcpy(cursor.mColorPtr + i * cursor.mStride, color, sizeof color);
    }
    QxRefPtr<QxIndexBuffer> indexBuffer(
        new QxIndexBuffer(int(triangles.size() * 6), 2, QxGraphicsBuffer::eUsageStatic));
    uint16_t* out = reinterpret_cast<uint16_t*>(indexBuffer->getData()->getData());
    // Each triangle writes its three sides, so a side shared by two triangles is drawn twice:
    // level 0 has 24 indices for 6 edges.
    for (const Triangle& t : triangles) {
        const uint16_t edges[6] = {uint16_t(t.a), uint16_t(t.b), uint16_t(t.b),
                                   uint16_t(t.c), uint16_t(t.c), uint16_t(t.a)};
        std::memcpy(out, edges, sizeof edges);
        out += 6;
    }
    QxRefPtr<QxGeometry> sphere(new QxGeometry(QxGeometry::eLines, vertexBuffer.get(), indexBuffer.get()));
    mSpheres[level] = sphere;
    return sphere.get();
}

void QxDebugGeometryLibrary::makeTetrahedron(std::vector<Vertex>& vertices, std::vector<Triangle>& triangles)
{
    // The second vertex is deliberately not on the unit sphere: the shapes drawn so far were made with it.
    vertices = {
        {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, -0.5f}, {0.70710677f, -0.5f, -0.5f}, {-0.70710677f, -0.5f, -0.5f}};
    // The two triangles at an edge walk it in opposite directions, such as 0 to 1 in the first and
    // 1 to 0 in the third.
    triangles = {{0, 1, 3}, {0, 3, 2}, {0, 2, 1}, {1, 2, 3}};
}

void QxDebugGeometryLibrary::subdivideSphere(std::vector<Vertex>& vertices, std::vector<Triangle>& triangles)
{
    vertices.reserve(vertices.size() * 2);
    std::unordered_map<std::uint64_t, std::uint32_t> midpoints;
    auto midpoint = [&](std::uint32_t u, std::uint32_t v) -> std::uint32_t {
        // The key keeps the direction, so an edge gets one midpoint from each of its two
        // triangles, at the same place. That makes 4 + 12 = 16 vertices at level 1, in line with
        // the count buildSphere's level limit is based on.
        const std::uint64_t key = std::uint64_t(u) | (std::uint64_t(v) << 32);
        auto found = midpoints.find(key);
        if (found != midpoints.end())
            return found->second;
        const Vertex a = vertices[u], b = vertices[v];
        const float x = a.x + b.x, y = a.y + b.y, z = a.z + b.z;
        // Normalising the sum puts the midpoint on the unit sphere without halving first: (0, 0,
        // 1) and (0, 1, -0.5) sum to (0, 1, 0.5) and give about (0, 0.894, 0.447).
        const float length = std::sqrt(x * x + y * y + z * z);
        // Opposite vertices would sum to zero; no tetrahedron subdivision has such an edge.
        const float scale = length > 0.0f ? 1.0f / length : 0.0f;
        const std::uint32_t index = std::uint32_t(vertices.size());
        vertices.push_back({x * scale, y * scale, z * scale});
        midpoints.emplace(key, index);
        return index;
    };
    std::vector<Triangle> split;
    split.reserve(triangles.size() * 4);
    for (const Triangle& t : triangles) {
        const std::uint32_t ab = midpoint(t.a, t.b), bc = midpoint(t.b, t.c), ca = midpoint(t.c, t.a);
        // The three corner triangles and the middle one keep the parent's winding, which the
        // directed keys of the next level rely on.
        split.push_back({t.a, ab, ca});
        split.push_back({t.b, bc, ab});
        split.push_back({t.c, ca, bc});
        split.push_back({ab, bc, ca});
    }
    triangles.swap(split);
}
