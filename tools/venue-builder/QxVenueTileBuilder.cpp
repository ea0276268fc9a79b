/*
 * Turns one floor of a venue into drawable triangles for one quadtree tile. Polygons are repaired
 * once per floor and cached, then clipped to the tile, triangulated and gathered into batches by
 * layoutTile(), which also notes where each room's triangles lie. build() makes scene nodes from
 * those batches, while getTileShapes() returns only the notes; both run the same layout, so the
 * positions agree with what is drawn. The cache is keyed by the floor's address, so a floor must
 * neither move nor change while the builder is in use.
 */
#include "QxVenueTileBuilder.h"

#include "QxVenueGeometry.h"

#include "objects/QxVisual.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxGraphicsBuffer.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechnique.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexCursor.h"
#include "renderer/QxVertexFormat.h"
#include "scene/QxNode.h"
#include "textures/QxTextureDescriptor.h"
#include "textures/QxTextureSampler.h"
#include "tiles/QxQuadtreeLayout.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

namespace {

const char* const kColouredTechnique = "sceneColoredWithTransform";
const char* const kTexturedTechnique = "sceneTexturedWithTransformWithLight";
// The two formats have to offer the attributes MeshWriter::fill() copies: position and colour for
// this one, position, normal and texture coordinates for the other.
const char* const kColouredFormat = "P3fC4b";
const char* const kTexturedFormat = "P3fN3fT02f";

using Point = QxVenueDescription::Point;
using Polygon = QxVenueDescription::Polygon;
using Rect = QxVenueDescription::Rect;
using Colour = QxVenueDescription::Colour;

// The part of the segment a-b inside the rectangle (Liang and Barsky); false when none of positive length.
bool clipSegment(Point& a, Point& b, const Rect& rect)
{
    // The segment is a + t (b - a) with t from 0 to 1. Each side of the rectangle keeps the t with
    // p t <= q, in the order minimum x, maximum x, minimum y, maximum y.
    const double dx = b.mX - a.mX, dy = b.mY - a.mY;
    double enter = 0.0, leave = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.mX - rect.mMinX, rect.mMaxX - a.mX, a.mY - rect.mMinY, rect.mMaxY - a.mY};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side, so no t crosses it: outside, the whole segment is dropped;
        // exactly on the side (q is 0) it is kept.
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        // A negative p means the segment comes in through this side, a positive one that it goes
        // out. From x -1 to 3 against a rectangle from 0 to 2: t is -1 / -4 = 0.25 coming in and 3
        // / 4 = 0.75 going out, which gives x 0 to 2.
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
    }
    // Equal values mean that only a point is shared, such as a corner of the rectangle; that gives
    // no wall.
    if (!(enter < leave))
        return false;
    // Both ends are computed from the old a, which the next line overwrites.
    const Point start = a;
    a = {start.mX + enter * dx, start.mY + enter * dy};
    b = {start.mX + leave * dx, start.mY + leave * dy};
    return true;
}

// Vertices a batch may hold: its indices are 16-bit.
constexpr size_t kBatchVertices = 65536;

// The vertices and triangles of one room or of one batch, in the tile's frame, before they go into buffers.
class MeshWriter
{
public:
    MeshWriter(double centreX, double centreY, bool textured)
        : mCentreX(centreX), mCentreY(centreY), mTextured(textured)
    {}

    // Shared by the triangles of one surface that meet at a corner.
    uint16_t addVertex(const Point& point, float z, const float normal[3], float u, float v, const Colour& colour)
    {
        // The centre is subtracted in double precision and only the small difference becomes a
        // float, so a tile far from the venue's origin loses no detail.
        Vertex vertex;
        vertex.mPosition[0] = float(point.mX - mCentreX);
        vertex.mPosition[1] = float(point.mY - mCentreY);
        vertex.mPosition[2] = z;
        std::copy(normal, normal + 3, vertex.mNormal);
        vertex.mTexCoord[0] = u;
        vertex.mTexCoord[1] = v;
        vertex.mColour = colour;
        mVertices.push_back(vertex);
        // With 65536 vertices the last index is 65535, the largest that 16 bits hold.
        assert(mVertices.size() <= kBatchVertices && "the description limits the corners of an area");
        return static_cast<uint16_t>(mVertices.size() - 1);
    }

    // Texture coordinates come from the venue's coordinates, not the tile's: with a repeat of 2, a
    // corner at x 5 gets u 2.5 in whichever tile it is drawn.
    void addSurface(const std::vector<QxVenueGeometry::Triangle>& triangles, float z, const Colour& colour,
                    double repeat)
    {
        static const float up[3] = {0.0f, 0.0f, 1.0f};
        // Corners are matched by exact coordinates and only within this call, so separate surfaces
        // never share a vertex.
        std::map<std::pair<double, double>, uint16_t> corners;
        for (const QxVenueGeometry::Triangle& triangle : triangles) {
            for (const Point& corner : triangle.mCorners) {
                auto found = corners.find({corner.mX, corner.mY});
                // Looked up before emplacing, because the arguments of emplace are evaluated
                // first: without the test every repeated corner would append an unused vertex.
                if (found == corners.end())
                    found = corners
                                .emplace(std::make_pair(corner.mX, corner.mY),
                                         addVertex(corner, z, up, float(corner.mX / repeat),
                                                   float(corner.mY / repeat), colour))
                                .first;
                mIndices.push_back(found->second);
            }
        }
    }

    // An upright quad over a-b from z 0 to `height`, facing to the right of a-b (outward for rings whose
    // inside lies to their left).
    void addWall(const Point& a, const Point& b, float height, const Colour& ground, const Colour& colour,
                 double repeat)
    {
        // The normal is the direction a-b turned clockwise by 90 degrees: from (0, 0) to (4, 0) it
        // is (0, -1), away from an inside lying at positive y. The two points must differ, as
        // their distance is the divisor.
        const double length = std::hypot(b.mX - a.mX, b.mY - a.mY);
        const float normal[3] = {float((b.mY - a.mY) / length), float(-(b.mX - a.mX) / length), 0.0f};
        const float along = float(length / repeat), up = float(height / repeat);
        // Four vertices of its own for each quad, since its normal differs from those of the top
        // and of the neighbouring walls. The foot takes the ground colour and the upper edge the
        // area's, so the colour blends over the height.
        const uint16_t first = addVertex(a, 0.0f, normal, 0.0f, 0.0f, ground);
        addVertex(b, 0.0f, normal, along, 0.0f, ground);
        addVertex(b, height, normal, along, up, colour);
        addVertex(a, height, normal, 0.0f, up, colour);
        // Foot a, foot b, top b, then foot a, top b, top a: both triangles run counter-clockwise
        // seen from the side the normal points to.
        for (uint16_t corner : {0, 1, 2, 0, 2, 3})
            mIndices.push_back(static_cast<uint16_t>(first + corner));
    }

    // Appends the other mesh's vertices and triangles after this one's; the position of its first index.
    // The vertices of both fit one batch.
    size_t append(const MeshWriter& other)
    {
        assert(mVertices.size() + other.mVertices.size() <= kBatchVertices);
        // Taken before anything is inserted. The other mesh counts its vertices from 0, so with 8
        // vertices already here its index 2 becomes 10.
        const size_t base = mVertices.size(), first = mIndices.size();
        mVertices.insert(mVertices.end(), other.mVertices.begin(), other.mVertices.end());
        for (uint16_t index : other.mIndices)
            mIndices.push_back(static_cast<uint16_t>(base + index));
        return first;
    }

    size_t getVertexCount() const { return mVertices.size(); }
    const std::vector<uint16_t>& getIndices() const { return mIndices; }

    // The buffers must have been made for exactly this mesh: getVertexCount() vertices in the
    // format that matches the textured flag, and as many 16-bit indices as getIndices() holds.
    void fill(QxVertexBuffer& vertices, QxIndexBuffer& indices) const;

private:
    // Holds the attributes of both formats; fill() copies only those the textured flag selects.
    struct Vertex
    {
        float mPosition[3];
        float mNormal[3];
        float mTexCoord[2];
        Colour mColour;
    };

    double mCentreX, mCentreY;
    bool mTextured;
    std::vector<Vertex> mVertices;
    std::vector<uint16_t> mIndices;
};

void MeshWriter::fill(QxVertexBuffer& vertices, QxIndexBuffer& indices) const
{
    QxVertexCursor cursor(&vertices);
    // Cleared as a whole, so that bytes the loop does not write have a fixed value.
    std::memset(vertices.getData()->getData(), 0, vertices.getData()->getSize());
    for (size_t i = 0; i < mVertices.size(); ++i) {
        const Vertex& vertex = mVertices[i];
        const size_t offset = i * size_t(cursor.mStride);
        std::memcpy(cursor.mPosition + offset, vertex.mPosition, sizeof vertex.mPosition);
        if (mTextured) {
            std::memcpy(cursor.mNormal + offset, vertex.mNormal, sizeof vertex.mNormal);
            std::memcpy(cursor.mTexCoord[0] + offset, vertex.mTexCoord, sizeof vertex.mTexCoord);
        } else {
            // Spelt out channel by channel, so the byte order in the buffer does not depend on how
            // Colour lays out its members.
            const unsigned char rgba[4] = {vertex.mColour.mRed, vertex.mColour.mGreen, vertex.mColour.mBlue,
                                           vertex.mColour.mAlpha};
            std::memcpy(cursor.mColorPtr + offset, rgba, sizeof rgba);
        }
    }
    std::memcpy(indices.getData()->getData(), mIndices.data(), mIndices.size() * sizeof(uint16_t));
}

} // namespace

// The result of layoutTile(), in plain memory: build() turns the batches into buffers,
// getTileShapes() takes the shapes and drops the rest.
struct QxVenueTileBuilder::TileMeshes
{
    struct Batch
    {
        // The library entry its surfaces draw; -1 on a floor without textures.
        int mEntry;
        MeshWriter mMesh;
    };
    // Only ever appended to: a batch's position here becomes its visual's position among the
    // group's children, and TileShape::mElement refers to it.
    std::vector<Batch> mBatches;
    std::vector<TileShape> mShapes;
};

// Keeps a reference to the venue, which must outlive the builder. The library's entries are
// numbered with the textures first and the swatches after them, so with 3 textures the first
// swatch is entry 3.
QxVenueTileBuilder::QxVenueTileBuilder(const QxVenueDescription& venue)
    : mVenue(venue), mGeometry(new QxVenueGeometry()), mRootSize(venue.computeRootSize()),
      mDepth(venue.mTileDepth), mFirstSwatch(static_cast<int>(venue.mTextures.size())),
      mSwatches(venue.getSwatchColours()), mTechniques(new QxRenderingTechniqueLibrary())
{
    mTechniques->getOrCreateTechnique(kColouredTechnique);
    mTechniques->getOrCreateTechnique(kTexturedTechnique);
}

// Defined here and not in the header, where the classes held by the unique_ptr members are only
// declared and could not be deleted.
QxVenueTileBuilder::~QxVenueTileBuilder() = default;

QxVenueDescription::Rect QxVenueTileBuilder::getTileRect(unsigned tileIndex, unsigned* level) const
{
    unsigned l = 0, x = 0, y = 0;
    QxQuadtreeLayout::decodeTile(tileIndex, l, x, y);
    if (level)
        *level = l;
    // Level l divides the root square, centred on the origin, into 2^l tiles a side. With a root
    // of 64 at level 2, a tile measures 16 and x 1 spans -16 to 0.
    const double size = mRootSize / double(1u << l);
    const double minX = x * size - 0.5 * mRootSize;
    const double minY = y * size - 0.5 * mRootSize;
    return {minX, minY, minX + size, minY + size};
}

int QxVenueTileBuilder::getSwatchIndex(const QxVenueDescription::Colour& colour) const
{
    // All four channels must match, alpha included. With 3 textures, the second swatch is entry 4.
    for (size_t i = 0; i < mSwatches.size(); ++i) {
        const QxVenueDescription::Colour& c = mSwatches[i];
        if (c.mRed == colour.mRed && c.mGreen == colour.mGreen && c.mBlue == colour.mBlue &&
            c.mAlpha == colour.mAlpha)
            return mFirstSwatch + static_cast<int>(i);
    }
    return -1;
}

const QxVenueTileBuilder::PreparedFloor& QxVenueTileBuilder::prepare(const QxVenueDescription::Floor& floor) const
{
    // The first call for a floor does the work and later ones, for its other tiles, reuse it. This
    // writes to the cache from a const method, so calls on one builder must not overlap in time.
    auto found = mPrepared.find(&floor);
    if (found != mPrepared.end())
        return found->second;
    // References into a std::map stay valid when other floors are added, so callers may hold on to
    // the result.
    PreparedFloor& prepared = mPrepared[&floor];
    prepared.mSlab = mGeometry->repair(floor.mOutlinePolygon);
    // One list per room, at the room's own index, even when the list is empty; the index is how
    // the rest of the class pairs pieces with rooms.
    prepared.mAreas.reserve(floor.mRooms.size());
    for (const QxVenueDescription::Room& room : floor.mRooms)
        prepared.mAreas.push_back(mGeometry->repair(room.mPolygon));
    // Doors and windows open the walls they cross; a window's pane fills the opening.
    for (size_t w = 0; w < floor.mRooms.size(); ++w) {
        if (floor.mRooms[w].mKind != QxVenueDescription::eWall)
            continue;
        std::vector<const Polygon*> doors;
        for (size_t d = 0; d < floor.mRooms.size(); ++d) {
            const Rect& a = floor.mRooms[w].mRect;
            const Rect& b = floor.mRooms[d].mRect;
            const QxVenueDescription::Kind kind = floor.mRooms[d].mKind;
            // A quick test of the bounding rectangles before the costly subtraction. The
            // comparisons are strict: a door from x 10 to 11 does not count for a wall that ends
            // at x 10.
            if ((kind == QxVenueDescription::eDoor || kind == QxVenueDescription::eWindow) && a.mMinX < b.mMaxX &&
                b.mMinX < a.mMaxX && a.mMinY < b.mMaxY && b.mMinY < a.mMaxY)
                for (const Polygon& door : prepared.mAreas[d])
                    doors.push_back(&door);
        }
        if (doors.empty())
            continue;
        // Collected apart, because the loop still reads the wall's old polygons. A wall may end as
        // several pieces or as none.
        std::vector<Polygon> rest;
        for (const Polygon& wall : prepared.mAreas[w])
            for (Polygon& piece : mGeometry->subtract(wall, doors))
                rest.push_back(std::move(piece));
        prepared.mAreas[w] = std::move(rest);
    }
    return prepared;
}

bool QxVenueTileBuilder::getTilePieces(const QxVenueDescription::Floor& floor, unsigned tileIndex,
                                       TilePieces& pieces) const
{
    pieces.mSlab.clear();
    pieces.mAreas.clear();
    const PreparedFloor& prepared = prepare(floor);
    const Rect tile = getTileRect(tileIndex);
    for (const Polygon& polygon : prepared.mSlab)
        for (Polygon& piece : mGeometry->clip(polygon, tile))
            pieces.mSlab.push_back(std::move(piece));
    // The slab decides for the whole tile: without a piece of it, rooms are not even clipped, so
    // an area beyond the outline does not make a tile of its own.
    if (pieces.mSlab.empty())
        return false;
    pieces.mAreas.resize(floor.mRooms.size());
    for (size_t i = 0; i < floor.mRooms.size(); ++i)
        for (const Polygon& polygon : prepared.mAreas[i])
            for (Polygon& piece : mGeometry->clip(polygon, tile))
                pieces.mAreas[i].push_back(std::move(piece));
    return true;
}

bool QxVenueTileBuilder::getTileShapes(const QxVenueDescription::Floor& floor, unsigned tileIndex,
                                       std::vector<TileShape>& shapes) const
{
    shapes.clear();
    TileMeshes meshes;
    // The same layout as in build(), run without creating any buffers.
    if (!layoutTile(floor, tileIndex, meshes))
        return false;
    shapes = std::move(meshes.mShapes);
    return true;
}

bool QxVenueTileBuilder::layoutTile(const QxVenueDescription::Floor& floor, unsigned tileIndex,
                                    TileMeshes& meshes) const
{
    unsigned level = 0;
    const Rect tile = getTileRect(tileIndex, &level);
    TilePieces pieces;
    if (!getTilePieces(floor, tileIndex, pieces))
        return false;
    // The unclipped polygons are needed for the walls of raised areas: the clipped pieces also
    // have edges along the tile's border, and those would become walls across the middle of a
    // block.
    const PreparedFloor& prepared = prepare(floor);
    const bool deepest = level == mDepth;
    // A floor with textures draws every surface through its library.
    const bool textured = floor.usesTextures();
    const double centreX = 0.5 * (tile.mMinX + tile.mMaxX);
    const double centreY = 0.5 * (tile.mMinY + tile.mMaxY);

    // One surface (raised: a block) in the tile's frame.
    auto makeMesh = [&](const std::vector<Polygon>& tilePieces, const std::vector<Polygon>& whole, float z,
                        double height, const Colour& colour) {
        MeshWriter mesh(centreX, centreY, textured);
        // A raised area has its top at its height, and z is then ignored.
        for (const Polygon& piece : tilePieces)
            mesh.addSurface(mGeometry->triangulate(piece), height > 0.0 ? float(height) : z, colour,
                            mscTextureRepeat);
        if (height > 0.0) {
            // Textured vertices carry no colour into the buffer, so the ground shade is worked out
            // only for the coloured format.
            const Colour ground = textured ? colour : QxVenueDescription::computeGroundColour(colour);
            for (const Polygon& polygon : whole)
                for (const std::vector<Point>& ring : polygon.mRings)
                    for (size_t i = 0; i < ring.size(); ++i) {
                        // The last corner joins the first again: in a ring of 4 the edge of corner
                        // 3 runs to corner 0. Rings of holes get walls the same way.
                        Point a = ring[i], b = ring[(i + 1) % ring.size()];
                        if (clipSegment(a, b, tile))
                            mesh.addWall(a, b, float(height), ground, colour, mscTextureRepeat);
                    }
        }
        return mesh;
    };
    // On a floor with textures a surface draws a library entry: its pattern close up, else its colour's
    // swatch. Surfaces of one entry share batches.
    auto entryOf = [&](const Colour& colour, int texture) {
        // One entry for everything, so a floor without textures fills a single batch as long as
        // its vertices fit.
        if (!textured)
            return -1;
        const int entry = deepest && texture >= 0 ? texture : getSwatchIndex(colour);
        assert(entry >= 0 && "the description lists the colours of its floors with textures");
        return entry;
    };
    // The batch being filled for each entry; a mesh that does not fit it starts the next.
    std::map<int, size_t> filling;
    // Puts a mesh into the current batch of its entry and records its run. A mesh is never split,
    // so each room lies in one batch.
    auto add = [&](const MeshWriter& mesh, int entry, TileShape& shape) {
        auto found = filling.find(entry);
        // Exactly 65536 vertices still fit: 65530 and 6 share a batch, 65530 and 7 do not.
        if (found == filling.end() ||
            meshes.mBatches[found->second].mMesh.getVertexCount() + mesh.getVertexCount() > kBatchVertices) {
            meshes.mBatches.push_back({entry, MeshWriter(centreX, centreY, textured)});
            // Later meshes of the entry go to the new batch; the full one stays where it is, so
            // the shapes already recorded remain right.
            found = filling.insert_or_assign(entry, meshes.mBatches.size() - 1).first;
        }
        shape.mElement = static_cast<uint32_t>(found->second);
        const size_t first = meshes.mBatches[found->second].mMesh.append(mesh);
        shape.mFirstIndex = static_cast<uint32_t>(first);
        // Inclusive: 12 indices from position 6 end at 17. The mesh must not be empty, or the
        // subtraction would wrap around; the callers test that first.
        shape.mLastIndex = static_cast<uint32_t>(first + mesh.getIndices().size() - 1);
    };

    // With height 0 no walls are made, and the whole polygons passed along go unused.
    const MeshWriter slab = makeMesh(pieces.mSlab, prepared.mSlab, 0.0f, 0.0, floor.mColour);
    if (!slab.getIndices().empty()) {
        // mRoom keeps its default, mscSlab, which marks this shape as the slab.
        TileShape shape;
        add(slab, entryOf(floor.mColour, floor.mTexture), shape);
        meshes.mShapes.push_back(shape);
    }
    for (size_t index = 0; index < floor.mRooms.size(); ++index) {
        if (pieces.mAreas[index].empty())
            continue;
        const QxVenueDescription::Room& room = floor.mRooms[index];
        const MeshWriter mesh =
            makeMesh(pieces.mAreas[index], prepared.mAreas[index], mscRoomHeight, room.mHeight, room.mColour);
        // Pieces can exist and still give no triangles; such a room gets no shape.
        if (mesh.getIndices().empty())
            continue;
        TileShape shape;
        shape.mRoom = index;
        add(mesh, entryOf(room.mColour, room.mTexture), shape);
        meshes.mShapes.push_back(shape);
    }
    return true;
}

QxRefPtr<QxNode> QxVenueTileBuilder::build(const QxVenueDescription::Floor& floor, unsigned tileIndex) const
{
    TileMeshes meshes;
    if (!layoutTile(floor, tileIndex, meshes))
        return nullptr;
    const bool textured = floor.usesTextures();

    QxRefPtr<QxNode> content(new QxNode());
    content->setName(floor.mId + " tile " + std::to_string(tileIndex));
    // One child for each batch, in order and without skipping any, as the recorded elements count
    // the children.
    for (const TileMeshes::Batch& source : meshes.mBatches) {
        const MeshWriter& mesh = source.mMesh;
        // Chosen by the same test that layoutTile() gave the meshes, so the buffer has the
        // attributes fill() writes.
        QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString(textured ? kTexturedFormat : kColouredFormat));
        QxRefPtr<QxVertexBuffer> vertices(new QxVertexBuffer(format.get(), static_cast<int>(mesh.getVertexCount()),
                                                             QxGraphicsBuffer::eUsageStatic));
        // The 2 is the size of an index in bytes, matching the uint16_t values that fill() copies.
        QxRefPtr<QxIndexBuffer> indices(
            new QxIndexBuffer(static_cast<int>(mesh.getIndices().size()), 2, QxGraphicsBuffer::eUsageStatic));
        mesh.fill(*vertices, *indices);

        QxRefPtr<QxGeometry> geometry(new QxGeometry(QxGeometry::eTriangles, vertices.get(), indices.get()));
        QxRefPtr<QxRenderBatch> batch(new QxRenderBatch(geometry.get()));
        QxRefPtr<QxRenderingTechniqueInstance> technique(
            mTechniques->createInstance(textured ? kTexturedTechnique : kColouredTechnique));
        batch->setTechnique(technique.get());
        if (textured) {
            // Entries below the first swatch are the textures' patterns.
            const bool pattern = source.mEntry < mFirstSwatch;
            QxRefPtr<QxTextureDescriptor> descriptor(new QxTextureDescriptor());
            descriptor->setSaveMode(QxTextureDescriptor::eSaveLibrary);
            descriptor->setLibraryIndex(source.mEntry);
            // A swatch is one pixel: any filter shows its colour, and clamping keeps neighbours out.
            const int filter = pattern ? QxTextureSampler::eSF_Linear : QxTextureSampler::eSF_Nearest;
            // Patterns must repeat, because their texture coordinates are lengths divided by the
            // repeat and run well past 1.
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
        visual->setName("shapes");
        // Bounds as the engine would compute them, so the archive holds them ready.
        visual->updateBound();
        content->addChild(visual.get());
    }
    return content;
}
