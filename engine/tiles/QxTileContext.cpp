/*
 * Holds a tile's place in a quadtree and derives the places of its four children.
 */
#include "tiles/QxTileContext.h"

#include "tiles/QxQuadtreeLayout.h"

QxTileContext::QxTileContext(QxQuadtreeLayout* layout, int32_t index, int32_t x, int32_t y, int32_t level)
    : mLayout(layout), mIndex(index), mX(x), mY(y), mLevel(level)
{}

QxTileContext::~QxTileContext() = default;

QxTileContext* QxTileContext::createChild(int k, QxQuadtreeLayout* layout) const
{
    // Tile 2 (column 1, row 0, level 1) gives for k = 3 tile 12 at column 3, row 1, level 2.
    return new QxTileContext(layout, 4 * mIndex + k + 1, 2 * mX + (k % 2), 2 * mY + (k / 2), mLevel + 1);
}

QxSpatialContext* QxTileContext::clone() const
{
    return new QxTileContext(mLayout.get(), mIndex, mX, mY, mLevel);
}

void QxTileContext::install(QxSpatial*, const QxSpatialTag&) {}

void QxTileContext::uninstall(QxSpatial*) {}
