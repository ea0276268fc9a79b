#include "QxVenueTileBuilder.h"

#include "Renderer/QxGraphicsBuffer.h"
#include "Renderer/QxIndexBuffer.h"
#include "Renderer/QxModel.h"
#include "Renderer/QxRenderBatch.h"
#include "Renderer/QxRenderingTechnique.h"
#include "Renderer/QxRenderingTechniqueInstance.h"
#include "Renderer/QxRenderingTechniqueLibrary.h"
#include "Renderer/QxTextureDescriptor.h"
#include "Renderer/QxTextureSampler.h"
#include "Renderer/QxVertexBuffer.h"
#include "Renderer/QxVertexCursor.h"
#include "Renderer/QxVertexFormat.h"
#include "objects/QxGeometry.h"
#include "objects/QxVisual.h"
#include "scene/QxNode.h"
#include "scene/QxQuadtreeLayout.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <string>

namespace {

const char* const kColouredTechnique = "sceneColoredWithTransform";
const char* const kTexturedTechnique = "sceneTexturedWithTransformWithLight";
const char* const kColouredFormat = "P3fC4b";
const char* const kTexturedFormat = "P3fN3fT02f";

bool clip(const QxVenueDescription::Rect& a, const QxVenueDescription::Rect& b, QxVenueDescription::Rect& out)
{
    out = {std::max(a.mMinX, b.mMinX), std::max(a.mMinY, b.mMinY), std::min(a.mMaxX, b.mMaxX),
           std::min(a.mMaxY, b.mMaxY)};
    return out.mMinX < out.mMaxX && out.mMinY < out.mMaxY;
}

void putFloats(unsigned char* at, std::initializer_list<float> values)
{
    for (float value : values) {
        std::memcpy(at, &value, sizeof value);
        at += sizeof value;
    }
}

} // namespace

QxVenueTileBuilder::QxVenueTileBuilder(const QxVenueDescription& venue)
    : mRootSize(venue.computeRootSize()), mDepth(venue.mTileDepth),
      mFirstSwatch(static_cast<int>(venue.mTextures.size())), mSwatches(venue.getSwatchColours()),
      mTechniques(new QxRenderingTechniqueLibrary())
{
    mTechniques->getOrCreateTechnique(kColouredTechnique);
    mTechniques->getOrCreateTechnique(kTexturedTechnique);
}

QxVenueTileBuilder::~QxVenueTileBuilder() = default;

QxVenueDescription::Rect QxVenueTileBuilder::getTileRect(unsigned tileIndex, unsigned* level) const
{
    unsigned l = 0, x = 0, y = 0;
    QxQuadtreeLayout::decodeTile(tileIndex, l, x, y);
    if (level)
        *level = l;
    const double size = mRootSize / double(1u << l);
    const double minX = x * size - 0.5 * mRootSize;
    const double minY = y * size - 0.5 * mRootSize;
    return {minX, minY, minX + size, minY + size};
}

int QxVenueTileBuilder::getSwatchIndex(const QxVenueDescription::Colour& colour) const
{
    for (size_t i = 0; i < mSwatches.size(); ++i) {
        const QxVenueDescription::Colour& c = mSwatches[i];
        if (c.mRed == colour.mRed && c.mGreen == colour.mGreen && c.mBlue == colour.mBlue &&
            c.mAlpha == colour.mAlpha)
            return mFirstSwatch + static_cast<int>(i);
    }
    return -1;
}

bool QxVenueTileBuilder::getTileRooms(const QxVenueDescription::Floor& floor, unsigned tileIndex,
                                      std::vector<size_t>& rooms) const
{
    rooms.clear();
    const QxVenueDescription::Rect tile = getTileRect(tileIndex);
    QxVenueDescription::Rect piece;
    if (!clip(floor.mOutline, tile, piece))
        return false;
    for (size_t i = 0; i < floor.mRooms.size(); ++i)
        if (clip(floor.mRooms[i].mRect, tile, piece))
            rooms.push_back(i);
    return true;
}

QxRefPtr<QxNode> QxVenueTileBuilder::build(const QxVenueDescription::Floor& floor, unsigned tileIndex) const
{
    unsigned level = 0;
    const QxVenueDescription::Rect tile = getTileRect(tileIndex, &level);
    QxVenueDescription::Rect slab;
    std::vector<size_t> rooms;
    if (!getTileRooms(floor, tileIndex, rooms) || !clip(floor.mOutline, tile, slab))
        return nullptr;
    const bool deepest = level == mDepth;
    // A floor with textures draws every surface through its library.
    const bool textured = floor.usesTextures();
    const double centreX = 0.5 * (tile.mMinX + tile.mMaxX);
    const double centreY = 0.5 * (tile.mMinY + tile.mMaxY);

    // One quad in the tile's frame; on a floor with textures it draws a library entry (its pattern or its
    // colour's swatch), else its colour.
    auto makeVisual = [&](const std::string& name, const QxVenueDescription::Rect& r, float z,
                          const QxVenueDescription::Colour& colour, int texture) {
        const bool pattern = deepest && texture >= 0;
        QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString(textured ? kTexturedFormat : kColouredFormat));
        QxRefPtr<QxVertexBuffer> vertices(new QxVertexBuffer(format.get(), 4, QxGraphicsBuffer::eUsageStatic));
        QxVertexCursor cursor(vertices.get());
        std::memset(vertices->getData()->getData(), 0, vertices->getData()->getSize());
        // Counter-clockwise seen from above: (min, min), (max, min), (max, max), (min, max).
        const double corners[4][2] = {
            {r.mMinX, r.mMinY}, {r.mMaxX, r.mMinY}, {r.mMaxX, r.mMaxY}, {r.mMinX, r.mMaxY}};
        for (int i = 0; i < 4; ++i) {
            const size_t offset = size_t(i) * size_t(cursor.mStride);
            putFloats(cursor.mPosition + offset,
                      {float(corners[i][0] - centreX), float(corners[i][1] - centreY), z});
            if (textured) {
                putFloats(cursor.mNormal + offset, {0.0f, 0.0f, 1.0f});
                putFloats(cursor.mTexCoord[0] + offset,
                          {float(corners[i][0] / mscTextureRepeat), float(corners[i][1] / mscTextureRepeat)});
            } else {
                const unsigned char rgba[4] = {colour.mRed, colour.mGreen, colour.mBlue, colour.mAlpha};
                std::memcpy(cursor.mColorPtr + offset, rgba, sizeof rgba);
            }
        }
        QxRefPtr<QxIndexBuffer> indices(new QxIndexBuffer(6, 2, QxGraphicsBuffer::eUsageStatic));
        const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
        std::memcpy(indices->getData()->getData(), quad, sizeof quad);

        QxRefPtr<QxGeometry> geometry(new QxGeometry(QxGeometry::eTriangles, vertices.get(), indices.get()));
        QxRefPtr<QxRenderBatch> batch(new QxRenderBatch(geometry.get()));
        QxRefPtr<QxRenderingTechniqueInstance> technique(
            mTechniques->createInstance(textured ? kTexturedTechnique : kColouredTechnique));
        batch->setTechnique(technique.get());
        if (textured) {
            QxRefPtr<QxTextureDescriptor> descriptor(new QxTextureDescriptor());
            descriptor->setSaveMode(QxTextureDescriptor::eSaveLibrary);
            const int entry = pattern ? texture : getSwatchIndex(colour);
            assert(entry >= 0 && "the description lists the colours of its floors with textures");
            descriptor->setLibraryIndex(entry);
            // A swatch is one pixel: any filter shows its colour, and clamping keeps neighbours out.
            const int filter = pattern ? QxTextureSampler::eSF_Linear : QxTextureSampler::eSF_Nearest;
            const int wrap = pattern ? QxTextureSampler::eSC_Repeat : QxTextureSampler::eSC_ClampEdge;
            descriptor->setFilter(filter);
            descriptor->setWrapS(wrap);
            descriptor->setWrapT(wrap);
            descriptor->setWrapR(wrap);
            batch->setTextureDescriptor("sDiffuse", descriptor.get());
        }
        QxRefPtr<QxModel> model(new QxModel());
        model->addRenderBatch(batch.get());
        QxRefPtr<QxVisual> visual(new QxVisual(model.get()));
        visual->setName(name);
        // Bounds as the engine would compute them, so the archive holds them ready.
        visual->updateBound();
        return visual;
    };

    QxRefPtr<QxNode> content(new QxNode());
    content->setName(floor.mId + " tile " + std::to_string(tileIndex));
    content->addChild(makeVisual("slab", slab, 0.0f, floor.mColour, floor.mTexture).get());
    for (size_t index : rooms) {
        const QxVenueDescription::Room& room = floor.mRooms[index];
        QxVenueDescription::Rect piece;
        clip(room.mRect, tile, piece);
        content->addChild(makeVisual(room.mName, piece, mscRoomHeight, room.mColour, room.mTexture).get());
    }
    return content;
}
