#pragma once

#include "bounds/QxBoundingSphere.h"
#include "objects/QxVisual.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxVertexBuffer.h"
#include "transforms/QxTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// A batch whose vertices sit at the given positions, written at the format's position attribute (the
// other bytes zero; a fourth position component is 1).
inline QxRenderBatch* makeBatch(const std::string& formatText, const std::vector<QxVec3f>& positions,
                                int primitive, const std::vector<unsigned>& indices = {}, int indexSize = 2)
{
    QxVertexFormat* format = QxVertexFormat::fromString(formatText);
    EXPECT_NE(format, nullptr) << formatText;
    if (!format)
        return nullptr;
    const int count = static_cast<int>(positions.size());
    QxVertexBuffer* vertices = new QxVertexBuffer(format, count, QxGraphicsBuffer::eUsageMemory);
    unsigned char* data = vertices->getData()->getData();
    std::memset(data, 0, static_cast<size_t>(count) * format->getStride());
    const QxVertexFormat::Attribute* position = format->findAttribute(QxVertexFormat::ePosition, 0);
    for (int i = 0; position && i < count; ++i) {
        const float w = 1.0f;
        const int components = position->mType > 8 ? position->mType - 8 : 0;
        unsigned char* at = data + static_cast<size_t>(i) * format->getStride() + position->mOffset;
        std::memcpy(at, positions[i].data(), sizeof(float) * std::min(components, 3));
        if (components == 4)
            std::memcpy(at + 12, &w, sizeof w);
    }
    QxIndexBuffer* indexBuffer = nullptr;
    if (!indices.empty()) {
        indexBuffer =
            new QxIndexBuffer(static_cast<int>(indices.size()), indexSize, QxGraphicsBuffer::eUsageMemory);
        unsigned char* out = indexBuffer->getData()->getData();
        for (size_t i = 0; i < indices.size(); ++i)
            std::memcpy(out + i * indexSize, &indices[i], indexSize); // little-endian
    }
    return new QxRenderBatch(new QxGeometry(primitive, vertices, indexBuffer));
}

// Vertices numbered by their x coordinate, so that recorded corners name their vertices.
inline std::vector<QxVec3f> numbered(int count)
{
    std::vector<QxVec3f> positions;
    for (int i = 0; i < count; ++i)
        positions.emplace_back(float(i), 0.0f, 0.0f);
    return positions;
}

inline QxVisual* makeVisual(const std::string& name, std::initializer_list<QxRenderBatch*> batches)
{
    QxModel* model = new QxModel();
    for (QxRenderBatch* batch : batches)
        model->addRenderBatch(batch);
    QxVisual* visual = new QxVisual(model);
    visual->setName(name);
    return visual;
}

// A single triangle at height z around the z axis, counter-clockwise seen from above (facing +z) unless
// `facingDown`; its world bound is a sphere around it, shifted by the node's translation.
inline QxVisual* triangleAt(const std::string& name, float z, bool facingDown = false,
                            const QxVec3f& translation = QxVec3f())
{
    std::vector<QxVec3f> corners = {QxVec3f(-1, -1, z), QxVec3f(1, -1, z), QxVec3f(0, 1, z)};
    if (facingDown)
        std::swap(corners[1], corners[2]);
    QxVisual* visual = makeVisual(name, {makeBatch("P3f", corners, QxGeometry::eTriangles)});
    if (!(translation == QxVec3f()))
        visual->editLocalTransform().setTranslation(translation);
    visual->setWorldBound(new QxBoundingSphere(QxVec3f(0, 0, z) + translation, 2.0f));
    return visual;
}
