#include "objects/QxDebugGeometryLibrary.h"

#include "Renderer/QxIndexBuffer.h"
#include "Renderer/QxVertexBuffer.h"
#include "Renderer/QxVertexCursor.h"
#include "objects/QxGeometry.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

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
    QxRefPtr<QxIndexBuffer> indexBuffer;
    if (nbIndices > 0) {
        indexBuffer = new QxIndexBuffer(nbIndices, 2, QxGraphicsBuffer::eUsageStatic);
        std::memcpy(indexBuffer->getData()->getData(), indices, sizeof(uint16_t) * nbIndices);
    }
    return new QxGeometry(QxGeometry::eLines, vertexBuffer.get(), indexBuffer.get());
}

} // namespace

QxDebugGeometryLibrary::QxDebugGeometryLibrary() = default;

QxDebugGeometryLibrary::~QxDebugGeometryLibrary() = default;

QxGeometry* QxDebugGeometryLibrary::buildSphereCircles()
{
    // Three great circles of 32 segments each, every segment its own pair of vertices: x = 0 red,
    // y = 0 green, z = 0 blue.
    const int segments = 32;
    const float step = float(M_PI) * 0.0625f;
    ColoredVertex vertices[3 * 2 * segments];
    for (int i = 0; i < segments; ++i) {
        for (int end = 0; end < 2; ++end) {
            const float a = float(i + end) * step;
            const float c = std::cos(a), s = std::sin(a);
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
    static const ColoredVertex vertices[8] = {
        {{-1, -1, -1}, {0, 0, 0, 255}},    {{1, -1, -1}, {255, 0, 0, 255}},  {{1, 1, -1}, {255, 255, 0, 255}},
        {{-1, 1, -1}, {0, 255, 0, 255}},   {{-1, -1, 1}, {0, 0, 255, 255}},  {{1, -1, 1}, {255, 0, 255, 255}},
        {{1, 1, 1}, {255, 255, 255, 255}}, {{-1, 1, 1}, {0, 255, 255, 255}},
    };
    static const uint16_t indices[24] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};
    mCube = makeLines(vertices, 8, indices, 24);
    return mCube.get();
}
