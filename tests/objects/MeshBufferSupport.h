#pragma once

#include "buffers/QxDataBuffer.h"
#include "bytearrays/QxByteArray.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxVertexBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

// Vertex k sits at (k, k * k mod 7, k mod 3): distinct, so a reordered vertex is found
// again by its position. Every other byte counts up from `seed`.
inline QxRefPtr<QxVertexBuffer> makeVertices(const std::string& formatText, int count, int usage = 1,
                                             unsigned seed = 0)
{
    QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString(formatText));
    EXPECT_NE(format, nullptr) << formatText;
    QxRefPtr<QxVertexBuffer> buffer(new QxVertexBuffer(format.get(), count, usage));
    unsigned char* data = buffer->getData()->getData();
    const size_t stride = size_t(format->getStride());
    for (size_t i = 0; i < size_t(count) * stride; ++i)
        data[i] = static_cast<unsigned char>(seed + i * 7);
    // Floats that are not positions become small exact values (bytes would make NaNs and huge numbers).
    for (int a = 0; a < format->getAttributeCount(); ++a) {
        const QxVertexFormat::Attribute& attribute = format->getAttribute(a);
        if (attribute.mType < 9)
            continue;
        for (int v = 0; v < count; ++v) {
            for (int c = 0; c < attribute.mType - 8; ++c) {
                float value = float((v * 5 + c * 3 + int(seed)) % 17) / 16.0f;
                if (attribute.mSemantic == QxVertexFormat::ePosition)
                    value = c == 0 ? float(v) : c == 1 ? float((v % 7) * (v % 7) % 7) : float(v % 3);
                std::memcpy(data + size_t(v) * stride + size_t(attribute.mOffset) + 4 * size_t(c), &value, 4);
            }
        }
    }
    return buffer;
}

inline QxRefPtr<QxIndexBuffer> makeIndices(const std::vector<uint32_t>& indices, int indexSize)
{
    QxRefPtr<QxIndexBuffer> buffer(new QxIndexBuffer(int(indices.size()), indexSize, 1));
    for (size_t i = 0; i < indices.size(); ++i)
        std::memcpy(buffer->getData()->getData() + i * size_t(indexSize), &indices[i], size_t(indexSize));
    return buffer;
}

inline const unsigned char* vertexAt(const QxVertexBuffer& buffer, int v)
{
    return buffer.getData()->getData() + size_t(v) * size_t(buffer.getFormat()->getStride());
}

// Rounded to whole numbers: the test meshes use whole coordinates, and decoding moves them by less than
// the vertex precision.
inline std::tuple<float, float, float> positionOf(const QxVertexBuffer& buffer, int v)
{
    const QxVertexFormat::Attribute* position = buffer.getFormat()->findAttribute(QxVertexFormat::ePosition);
    float p[3];
    std::memcpy(p, vertexAt(buffer, v) + position->mOffset, 12);
    return {std::round(p[0]), std::round(p[1]), std::round(p[2])};
}

// For every vertex of `decoded`, the vertex of `original` at the same position, -1 when there is none.
inline std::vector<int> matchByPosition(const QxVertexBuffer& original, const QxVertexBuffer& decoded)
{
    std::map<std::tuple<float, float, float>, int> byPosition;
    for (int v = 0; v < original.getNbVertices(); ++v)
        byPosition[positionOf(original, v)] = v;
    std::vector<int> match;
    for (int v = 0; v < decoded.getNbVertices(); ++v) {
        const auto found = byPosition.find(positionOf(decoded, v));
        match.push_back(found == byPosition.end() ? -1 : found->second);
    }
    return match;
}

inline uint32_t indexAt(const QxIndexBuffer& buffer, int i)
{
    uint32_t value = 0;
    std::memcpy(&value, buffer.getData()->getData() + size_t(i) * size_t(buffer.getElementSize()),
                size_t(buffer.getElementSize()));
    return value;
}

using Corner = std::tuple<float, float, float>;

// Triangles as rotated corner positions, comparable across vertex orders.
inline std::multiset<std::vector<Corner>> trianglesOf(const QxVertexBuffer& vertices,
                                                      const std::vector<uint32_t>& list)
{
    std::multiset<std::vector<Corner>> triangles;
    for (size_t t = 0; t + 2 < list.size(); t += 3) {
        std::vector<Corner> corners = {positionOf(vertices, int(list[t])), positionOf(vertices, int(list[t + 1])),
                                       positionOf(vertices, int(list[t + 2]))};
        std::rotate(corners.begin(), std::min_element(corners.begin(), corners.end()), corners.end());
        triangles.insert(corners);
    }
    return triangles;
}

inline std::vector<uint32_t> indicesOf(const QxIndexBuffer& buffer)
{
    std::vector<uint32_t> list;
    for (int i = 0; i < buffer.getNbIndices(); ++i)
        list.push_back(indexAt(buffer, i));
    return list;
}

inline QxRefPtr<QxByteArray> byteArrayOf(const unsigned char* data, size_t size)
{
    auto* bytes = new unsigned char[size];
    std::memcpy(bytes, data, size);
    return QxRefPtr<QxByteArray>(new QxByteArray(int32_t(size), 1, bytes, true));
}
