#pragma once

#include "QxVenueDescription.h"
#include "foundation/QxRefPtr.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QxNode;
class QxRenderingTechniqueLibrary;
class QxVenueGeometry;

// Builds the scene content of one quadtree tile of a floor: a group whose children are visuals of one
// render batch each (triangles, 16-bit indices), the floor's mesh for the tile. The slab (the floor's
// outline) comes first, then every room or area that reaches into the tile, in description order, each
// clipped to the tile, each a contiguous run of triangles of one batch: a frame draws a tile with one draw
// per batch, however many rooms it holds. A floor without textures has one batch per tile, unless its
// vertices outrun 16-bit indices, when a room that does not fit starts the next batch; a floor with
// textures has one batch per library entry its surfaces draw (split alike). Batches are named "shapes".
// getTileShapes() says which batch and which index positions draw each room: the map database's shape
// references name them, so that picking a triangle finds its room and colouring a room writes only its
// vertices. Polygons are made valid, walls lose what doors of their floor cover, and the pieces are
// triangulated (QxVenueGeometry).
//
// Coordinates are relative to the tile's centre, where the quadtree places the tile's group (centred
// tiles), the floor's elevation being the layer's translation. The slab lies at z 0; a flat area at
// mscRoomHeight; a raised area (a height above 0) is a block from z 0 to its height: its top, then one
// upright quad per edge of its rings (clipped to the tile), the quad's foot in the area's ground colour
// (QxVenueDescription::computeGroundColour), its top and the block's top in the area's colour, so that a
// vertex at ground level (z 0) is the foot of a wall. A room's vertices are its own, shared with no other
// room.
//
// A floor without textures draws flat vertex colours ("sceneColoredWithTransform"). A floor with textures
// gets the texture library, and a layer with a library draws every batch through it (a batch without a
// library texture stays in the neutral grey of a texture still loading), so there every surface takes
// "sceneTexturedWithTransformWithLight" with an "sDiffuse" descriptor naming a library entry (save mode
// QxTextureDescriptor::eSaveLibrary): in tiles of the deepest level the surface's own texture when it names
// one, repeated every mscTextureRepeat metres so that patterns run on across tile borders; elsewhere, and
// at coarser levels, the one-pixel swatch of its colour (QxVenueDescription::getSwatchColours). Patterns
// are thus held only while close tiles are loaded.
class QxVenueTileBuilder
{
public:
    static constexpr float mscRoomHeight = 0.05f;
    // Metres covered by one repeat of a texture.
    static constexpr double mscTextureRepeat = 2.0;

    explicit QxVenueTileBuilder(const QxVenueDescription& venue);
    ~QxVenueTileBuilder();
    QxVenueTileBuilder(const QxVenueTileBuilder&) = delete;
    QxVenueTileBuilder& operator=(const QxVenueTileBuilder&) = delete;

    // Null when the floor does not reach into the tile (touching its border is not reaching into it).
    QxRefPtr<QxNode> build(const QxVenueDescription::Floor& floor, unsigned tileIndex) const;
    // Where build() draws the slab or a room of the tile: the room's index in floor.mRooms (mscSlab for the
    // slab), the batch (its element: the position of its visual among the group's children, which is what a
    // layer's spatial references count) and the positions first to last, inclusive, of its triangles in
    // that batch's index buffer (3 t to 3 t + 2 for its triangles t). The runs of a batch cover its indices,
    // one after the other.
    struct TileShape
    {
        static constexpr size_t mscSlab = static_cast<size_t>(-1);
        size_t mRoom = mscSlab;
        uint32_t mElement = 0;
        uint32_t mFirstIndex = 0;
        uint32_t mLastIndex = 0;
    };
    // What build() puts into the tile, without making it: false when the floor does not reach into the tile;
    // otherwise `shapes` holds the slab, then the rooms, with triangles in the tile, in description order.
    bool getTileShapes(const QxVenueDescription::Floor& floor, unsigned tileIndex,
                       std::vector<TileShape>& shapes) const;

    // The pieces of the floor inside the tile: the slab's, and each area's by its index in floor.mRooms (empty
    // for areas that do not reach into it). False, with nothing, when the slab does not reach into the tile.
    struct TilePieces
    {
        std::vector<QxVenueDescription::Polygon> mSlab;
        std::vector<std::vector<QxVenueDescription::Polygon>> mAreas;
    };
    bool getTilePieces(const QxVenueDescription::Floor& floor, unsigned tileIndex, TilePieces& pieces) const;

    // The tile's square in the venue's frame.
    QxVenueDescription::Rect getTileRect(unsigned tileIndex, unsigned* level = nullptr) const;
    // The library entry of a colour's swatch; -1 for a colour no floor with textures uses.
    int getSwatchIndex(const QxVenueDescription::Colour& colour) const;

private:
    // A floor's polygons as they are drawn: valid, and walls without their doors.
    struct PreparedFloor
    {
        std::vector<QxVenueDescription::Polygon> mSlab;
        std::vector<std::vector<QxVenueDescription::Polygon>> mAreas;
    };
    const PreparedFloor& prepare(const QxVenueDescription::Floor& floor) const;
    // The tile's batches as vertices and indices, and where each room lies in them; false when the floor
    // does not reach into the tile.
    struct TileMeshes;
    bool layoutTile(const QxVenueDescription::Floor& floor, unsigned tileIndex, TileMeshes& meshes) const;

    const QxVenueDescription& mVenue;
    std::unique_ptr<QxVenueGeometry> mGeometry;
    mutable std::map<const QxVenueDescription::Floor*, PreparedFloor> mPrepared;
    double mRootSize;
    unsigned mDepth;
    int mFirstSwatch;
    std::vector<QxVenueDescription::Colour> mSwatches;
    std::unique_ptr<QxRenderingTechniqueLibrary> mTechniques;
};
