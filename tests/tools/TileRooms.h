#pragma once

#include "QxVenueDescription.h"
#include "QxVenueTileBuilder.h"

#include "buffers/QxDataBuffer.h"
#include "objects/QxVisual.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexCursor.h"
#include "scene/QxNode.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// The slab and the rooms of a tile as the tile builder lays them out in the tile's batches: each one the run
// of triangles that getTileShapes() gives it, read out of a tile's content (built or loaded from an
// archive) as a mesh of its own: the vertices its triangles use, in the order first used, and its triangles
// over them.
struct TileRoom
{
    // "slab", or the place's name.
    std::string mName;
    QxVenueTileBuilder::TileShape mShape;
    QxVisual* mVisual = nullptr;
    std::vector<std::array<float, 3>> mPositions;
    // Empty for a batch without vertex colours.
    std::vector<std::array<unsigned char, 4>> mColours;
    std::vector<uint16_t> mIndices;
    // The batch's vertex numbers of mPositions.
    std::vector<uint16_t> mVertices;
};

// Fails the test (and leaves the run out) when a run lies outside the content's batches.
inline std::vector<TileRoom> tileRoomsOf(const QxVenueDescription& venue, const QxVenueTileBuilder& builder,
                                         const QxVenueDescription::Floor& floor, unsigned tile,
                                         const QxNode& content)
{
    std::vector<TileRoom> rooms;
    std::vector<QxVenueTileBuilder::TileShape> shapes;
    if (!builder.getTileShapes(floor, tile, shapes)) {
        ADD_FAILURE() << floor.mId << " tile " << tile << ": the builder lays out nothing";
        return rooms;
    }
    for (const QxVenueTileBuilder::TileShape& shape : shapes) {
        TileRoom room;
        room.mShape = shape;
        room.mName = shape.mRoom == QxVenueTileBuilder::TileShape::mscSlab
                         ? "slab"
                         : venue.getPlaceName(floor.mRooms.at(shape.mRoom));
        const std::string what = floor.mId + " tile " + std::to_string(tile) + " " + room.mName;
        QxSpatial* child =
            shape.mElement < content.getNumChildren() ? content.getChild(int(shape.mElement)) : nullptr;
        room.mVisual = child ? child->asVisual() : nullptr;
        if (!room.mVisual || !room.mVisual->getModel() ||
            room.mVisual->getModel()->getRenderBatches().size() != 1) {
            ADD_FAILURE() << what << ": element " << shape.mElement << " is no visual of one batch";
            continue;
        }
        const QxGeometry& geometry = *room.mVisual->getModel()->getRenderBatches()[0]->getGeometry();
        const QxIndexBuffer* indices = geometry.getIndexBuffer();
        if (!indices || indices->getElementSize() != 2 || shape.mFirstIndex > shape.mLastIndex ||
            shape.mLastIndex >= uint32_t(indices->getNbIndices()) ||
            (shape.mLastIndex - shape.mFirstIndex) % 3 != 2) {
            ADD_FAILURE() << what << ": positions " << shape.mFirstIndex << " to " << shape.mLastIndex
                          << " are no triangles of the batch's 16-bit indices";
            continue;
        }
        QxVertexBuffer* vertices = geometry.getVertexBuffer();
        QxVertexCursor cursor(vertices);
        const uint16_t* data = reinterpret_cast<const uint16_t*>(indices->getData()->getData());
        std::map<uint16_t, uint16_t> local;
        for (uint32_t i = shape.mFirstIndex; i <= shape.mLastIndex; ++i) {
            const uint16_t vertex = data[i];
            auto found = local.find(vertex);
            if (found == local.end()) {
                found = local.emplace(vertex, uint16_t(room.mPositions.size())).first;
                std::array<float, 3> p;
                std::memcpy(p.data(), cursor.mPosition + size_t(vertex) * cursor.mStride, sizeof p);
                room.mPositions.push_back(p);
                room.mVertices.push_back(vertex);
                if (cursor.mColorPtr) {
                    std::array<unsigned char, 4> c;
                    std::memcpy(c.data(), cursor.mColorPtr + size_t(vertex) * cursor.mStride, sizeof c);
                    room.mColours.push_back(c);
                }
            }
            room.mIndices.push_back(found->second);
        }
        rooms.push_back(std::move(room));
    }
    return rooms;
}
