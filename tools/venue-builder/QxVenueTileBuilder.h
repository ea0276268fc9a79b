#pragma once

#include "QxVenueDescription.h"
#include "foundation/QxRefPtr.h"

#include <memory>

class QxNode;
class QxRenderingTechniqueLibrary;

// Builds the scene content of one quadtree tile of a floor: a group whose children are visuals, the slab
// (the floor's outline) first, then one visual per room, in description order, each clipped to the tile.
// Every visual holds one render batch (a quad: four vertices, six 16-bit indices, triangles), named after
// what it draws ("slab", or the room's name).
//
// Coordinates are relative to the tile's centre, where the quadtree places the tile's group (centred
// tiles); z is 0 for the slab and mscRoomHeight for rooms, the floor's elevation being the layer's
// translation. Levels above the deepest draw flat vertex colours ("sceneColoredWithTransform"); tiles of
// the deepest level also draw textures: a textured slab or room takes "sceneTexturedWithTransformWithLight"
// with a "sDiffuse" descriptor naming its image by index in the layer's library (save mode
// mscSaveModeLibrary), texture coordinates in venue metres / mscTextureRepeat so that patterns run on
// across tile borders.
class QxVenueTileBuilder
{
public:
    // A texture of the layer's library: the descriptor carries only its index.
    static constexpr int mscSaveModeLibrary = 4;
    static constexpr float mscRoomHeight = 0.05f;
    // Metres covered by one repeat of a texture.
    static constexpr double mscTextureRepeat = 2.0;

    QxVenueTileBuilder(double rootSize, unsigned depth);
    ~QxVenueTileBuilder();
    QxVenueTileBuilder(const QxVenueTileBuilder&) = delete;
    QxVenueTileBuilder& operator=(const QxVenueTileBuilder&) = delete;

    // Null when the floor does not reach into the tile (touching its border is not reaching into it).
    QxRefPtr<QxNode> build(const QxVenueDescription::Floor& floor, unsigned tileIndex) const;

    // The tile's square in the venue's frame.
    QxVenueDescription::Rect getTileRect(unsigned tileIndex, unsigned* level = nullptr) const;

private:
    double mRootSize;
    unsigned mDepth;
    std::unique_ptr<QxRenderingTechniqueLibrary> mTechniques;
};
