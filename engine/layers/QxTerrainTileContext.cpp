/*
 * Links a tile to its parent's context by a counted reference, which keeps the ancestors' contexts
 * alive as long as a descendant's exists.
 */
#include "layers/QxTerrainTileContext.h"

#include "textures/QxGraphicsTexture.h"

QxTerrainTileContext::QxTerrainTileContext(QxTerrainTileContext* parent, int quadrant)
    : QxSpatialContext(), mParent(parent), mQuadrant(quadrant)
{}

QxTerrainTileContext::~QxTerrainTileContext() = default;

void QxTerrainTileContext::setTexture(QxGraphicsTexture* texture)
{
    mTexture = texture;
}

QxSpatialContext* QxTerrainTileContext::clone() const
{
    // The copy shares the parent and the image with its source.
    auto* copy = new QxTerrainTileContext(mParent.get(), mQuadrant);
    copy->mTexture = mTexture;
    copy->mTileId = mTileId;
    return copy;
}

void QxTerrainTileContext::install(QxSpatial*, const QxSpatialTag&) {}

void QxTerrainTileContext::uninstall(QxSpatial*) {}
