// The venue builder's polygons: triangulated, clipped, cut and raised into blocks, and given in WGS84; and
// the icons it draws from map symbols.

#include "QxMapSymbols.h"
#include "QxVenueDescription.h"
#include "QxVenueGenerator.h"
#include "QxVenueGeometry.h"
#include "QxVenueTileBuilder.h"
#include "TileRooms.h"
#include "support/ImageFiles.h"

#include "images/QxImage.h"
#include "images/QxPngImageReader.h"
#include "objects/QxVisual.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexCursor.h"
#include "scene/QxNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

using Point = QxVenueDescription::Point;
using Polygon = QxVenueDescription::Polygon;
using Ring = std::vector<Point>;

double triangleArea(const QxVenueGeometry::Triangle& t)
{
    const Point* c = t.mCorners;
    return 0.5 * ((c[1].mX - c[0].mX) * (c[2].mY - c[0].mY) - (c[2].mX - c[0].mX) * (c[1].mY - c[0].mY));
}

// Even-odd rule; a point on an edge may go either way, so callers test points well inside.
bool insideRing(const Ring& ring, const Point& p)
{
    bool inside = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const Point& a = ring[i];
        const Point& b = ring[j];
        if ((a.mY > p.mY) != (b.mY > p.mY) && p.mX < (b.mX - a.mX) * (p.mY - a.mY) / (b.mY - a.mY) + a.mX)
            inside = !inside;
    }
    return inside;
}

Ring square(double minX, double minY, double maxX, double maxY)
{
    return {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
}

} // namespace

// Whatever the shape, the triangles cover the polygon exactly once: their areas add up to its area, each
// turns counter-clockwise, and each lies inside the outer ring and outside every hole.
TEST(VenueGeometry, TriangulationCoversThePolygonAndLeavesItsHolesEmpty)
{
    struct Case
    {
        const char* what;
        Polygon polygon;
        double area;
    };
    const Case cases[] = {
        {"a square with a square hole", {{square(0, 0, 10, 10), square(3, 3, 7, 7)}}, 84.0},
        {"an L, concave", {{{{0, 0}, {8, 0}, {8, 2}, {2, 2}, {2, 6}, {0, 6}}}}, 24.0},
        {"two holes, one ring written clockwise",
         {{square(0, 0, 20, 10), {{2, 2}, {2, 8}, {8, 8}, {8, 2}}, square(12, 2, 18, 8)}},
         200.0 - 72.0},
        // Drawn by hand: the ring crosses itself; the repaired polygon is two triangles.
        {"a bow tie", {{{{0, 0}, {4, 4}, {4, 0}, {0, 4}}}}, 8.0},
    };
    QxVenueGeometry geometry;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double area = 0.0;
        size_t triangles = 0;
        for (const Polygon& part : geometry.repair(c.polygon)) {
            for (const QxVenueGeometry::Triangle& triangle : geometry.triangulate(part)) {
                ++triangles;
                const double a = triangleArea(triangle);
                EXPECT_GT(a, 0.0) << "counter-clockwise";
                area += a;
                const Point centroid = {
                    (triangle.mCorners[0].mX + triangle.mCorners[1].mX + triangle.mCorners[2].mX) / 3.0,
                    (triangle.mCorners[0].mY + triangle.mCorners[1].mY + triangle.mCorners[2].mY) / 3.0};
                EXPECT_TRUE(insideRing(part.mRings[0], centroid));
                for (size_t hole = 1; hole < c.polygon.mRings.size(); ++hole)
                    EXPECT_FALSE(insideRing(c.polygon.mRings[hole], centroid))
                        << "a triangle in hole " << hole << " at " << centroid.mX << ", " << centroid.mY;
            }
        }
        EXPECT_GT(triangles, 0u);
        EXPECT_NEAR(area, c.area, 1e-9);
    }
}

TEST(VenueGeometry, ClippingAndCuttingKeepOnlyWhatLiesInsideOrOutside)
{
    QxVenueGeometry geometry;
    const Polygon framed = {{square(0, 0, 10, 10), square(3, 3, 7, 7)}};
    double area = 0.0;
    // The left half of the frame: 5 x 10 less the hole's 2 x 4.
    for (const Polygon& piece : geometry.clip(framed, {-5, -5, 5, 15}))
        area += QxVenueGeometry::computeArea(piece);
    EXPECT_NEAR(area, 42.0, 1e-9);
    // A rectangle that only touches the polygon, or lies in its hole, holds nothing of it.
    EXPECT_TRUE(geometry.clip(framed, {10, 0, 12, 10}).empty());
    EXPECT_TRUE(geometry.clip(framed, {4, 4, 6, 6}).empty());

    // A wall with a door through it comes apart in two.
    const Polygon wall = {{square(0, 0, 10, 0.2)}};
    const Polygon door = {{square(4, -0.5, 5, 0.7)}};
    const std::vector<Polygon> rest = geometry.subtract(wall, {&door});
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_NEAR(QxVenueGeometry::computeArea(rest[0]) + QxVenueGeometry::computeArea(rest[1]), 1.8, 1e-9);
}

namespace {

struct Mesh
{
    std::string name;
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<unsigned char, 4>> colours;
    std::vector<uint16_t> indices;
};

// The slab's and each room's own mesh, out of the tile's shared batches.
std::vector<Mesh> meshesOf(const QxVenueDescription& venue, const QxVenueTileBuilder& builder, unsigned tile,
                           const QxNode& content)
{
    std::vector<Mesh> meshes;
    for (TileRoom& room : tileRoomsOf(venue, builder, *venue.getFloors()[0], tile, content)) {
        EXPECT_EQ(room.mColours.size(), room.mPositions.size()) << room.mName << ": vertex colours";
        meshes.push_back(
            {room.mName, std::move(room.mPositions), std::move(room.mColours), std::move(room.mIndices)});
    }
    return meshes;
}

// Area of the triangles that lie flat at height z.
double flatArea(const Mesh& mesh, float z)
{
    double area = 0.0;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const auto& a = mesh.positions[mesh.indices[i]];
        const auto& b = mesh.positions[mesh.indices[i + 1]];
        const auto& c = mesh.positions[mesh.indices[i + 2]];
        if (a[2] == z && b[2] == z && c[2] == z)
            area += 0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]));
    }
    return area;
}

} // namespace

// A raised area is a block: its top at its height, one upright quad (two triangles) per edge of its rings,
// the feet of the quads in the ground colour and everything above in the area's colour. Flat areas lie at
// the rooms' height in one colour; walls lose what their doors cover; the slab keeps its courtyard open.
TEST(VenueTileBuilder, RaisedAreasAreBlocksOfTheirHeightWithGroundAndBodyColours)
{
    const char* text = R"({"name": "Blocks", "anchor": {"latitude": 46.5, "longitude": 6.6}, "tileDepth": 0,
        "buildings": [{"id": "b", "floors": [{"id": "f", "color": "#d0d0d0",
            "outline": [[[-20, -20], [20, -20], [20, 20], [-20, 20]], [[10, 10], [10, 15], [15, 15], [15, 10]]],
            "areas": [
                {"name": "Shop", "height": 2.5, "color": "#808080",
                 "polygon": [[0, 0], [8, 0], [8, 2], [2, 2], [2, 6], [0, 6], [0, 0]]},
                {"name": "Kiosk", "color": "#404040", "polygon": [[-10, -10], [-6, -10], [-8, -7]]},
                {"kind": "wall", "name": "Wall", "height": 3,
                 "polygon": [[[-15, -15], [-5, -15], [-5, -14.8], [-15, -14.8]]]},
                {"kind": "door", "name": "Door", "polygon": [[[-11, -15.5], [-10, -15.5], [-10, -14.3], [-11, -14.3]]]}
            ]}]}]})";
    QxVenueDescription venue;
    std::string error;
    ASSERT_TRUE(venue.parse(text, "blocks.json", ".", error)) << error;
    const QxVenueTileBuilder builder(venue);
    QxRefPtr<QxNode> content = builder.build(*venue.getFloors()[0], 0);
    ASSERT_TRUE(content);
    const std::vector<Mesh> meshes = meshesOf(venue, builder, 0, *content);
    ASSERT_EQ(meshes.size(), 5u);
    EXPECT_EQ(meshes[0].name, "slab");
    EXPECT_EQ(meshes[3].name, "Wall");
    EXPECT_EQ(meshes[4].name, "Door");
    // The tile is centred on the anchor, so positions are the venue's.
    EXPECT_NEAR(flatArea(meshes[0], 0.0f), 1600.0 - 25.0, 1e-3) << "the courtyard stays open";

    const Mesh& shop = meshes[1];
    EXPECT_EQ(shop.name, "Shop");
    // The L's top (six corners: four triangles) and six walls of two triangles.
    EXPECT_EQ(shop.indices.size() / 3, 4u + 2u * 6u);
    EXPECT_NEAR(flatArea(shop, 2.5f), 24.0, 1e-4);
    const std::array<unsigned char, 4> body = {0x80, 0x80, 0x80, 0xff};
    const std::array<unsigned char, 4> ground = {0x60, 0x60, 0x60, 0xff};
    size_t feet = 0;
    for (size_t i = 0; i < shop.positions.size(); ++i) {
        const float z = shop.positions[i][2];
        ASSERT_TRUE(z == 0.0f || z == 2.5f) << z;
        EXPECT_EQ(shop.colours[i], z == 0.0f ? ground : body) << "vertex " << i << " at " << z;
        feet += z == 0.0f ? 1 : 0;
    }
    EXPECT_EQ(feet, 12u) << "two per wall";

    const Mesh& kiosk = meshes[2];
    EXPECT_EQ(kiosk.indices.size(), 3u);
    for (size_t i = 0; i < kiosk.positions.size(); ++i) {
        EXPECT_EQ(kiosk.positions[i][2], QxVenueTileBuilder::mscRoomHeight);
        EXPECT_EQ(kiosk.colours[i], (std::array<unsigned char, 4>{0x40, 0x40, 0x40, 0xff}));
    }

    // The door cuts the wall in two blocks of four sides each; its top is the wall less the door.
    const Mesh& wall = meshes[3];
    EXPECT_NEAR(flatArea(wall, 3.0f), 10 * 0.2 - 1 * 0.2, 1e-4);
    EXPECT_EQ(wall.indices.size() / 3, 2u * 2u + 2u * 8u);
}

// Points written as longitude and latitude land where PROJ's own command-line tool puts them in the
// anchor's UTM zone, less the anchor's own coordinates.
// A tile is one mesh: every room of a floor without textures shares one batch with the slab, as a run of
// triangles of its own, over vertices of its own, the runs following one another from the batch's first
// index to its last; only a tile whose vertices outrun 16-bit indices starts another batch, between rooms.
TEST(VenueTileBuilder, ATilesRoomsAreRunsOfOneBatchSplitOnlyAtTheIndexLimit)
{
    struct Case
    {
        uint32_t rooms;
        size_t batches;
    };
    // Raised rooms take some 20 vertices each: 4,000 of them outrun 65,536.
    for (const Case& c : {Case{60, 1}, Case{4000, 2}}) {
        QxVenueGenerator::Parameters parameters;
        parameters.mFloors = 1;
        parameters.mRoomsPerFloor = c.rooms;
        QxVenueDescription venue;
        std::string error;
        ASSERT_TRUE(QxVenueGenerator::generate(parameters, venue, error)) << error;
        const QxVenueTileBuilder builder(venue);
        const QxVenueDescription::Floor& floor = *venue.getFloors()[0];
        QxRefPtr<QxNode> content = builder.build(floor, 0);
        ASSERT_TRUE(content);
        const std::string what = std::to_string(c.rooms) + " rooms";
        ASSERT_EQ(content->getNumChildren(), c.batches) << what;

        const std::vector<TileRoom> rooms = tileRoomsOf(venue, builder, floor, 0, *content);
        ASSERT_EQ(rooms.size(), c.rooms + 1u) << what << ": the slab and every room";
        EXPECT_EQ(rooms[0].mName, "slab");
        std::vector<uint32_t> next(c.batches, 0);
        std::vector<std::vector<int>> owner(c.batches);
        for (size_t i = 0; i < rooms.size(); ++i) {
            const TileRoom& room = rooms[i];
            if (i > 0) {
                EXPECT_EQ(room.mShape.mRoom, i - 1) << what;
            }
            const uint32_t element = room.mShape.mElement;
            ASSERT_LT(element, c.batches);
            // Rooms only move on to a later batch.
            EXPECT_GE(element, i > 0 ? rooms[i - 1].mShape.mElement : 0u) << room.mName;
            EXPECT_EQ(room.mShape.mFirstIndex, next[element]) << room.mName << ": runs follow one another";
            next[element] = room.mShape.mLastIndex + 1;
            const QxVertexBuffer& vertices =
                *room.mVisual->getModel()->getRenderBatches()[0]->getGeometry()->getVertexBuffer();
            owner[element].resize(size_t(vertices.getNbVertices()), -1);
            for (uint16_t vertex : room.mVertices) {
                EXPECT_EQ(owner[element][vertex], -1) << room.mName << ": vertex " << vertex << " is shared";
                owner[element][vertex] = int(i);
            }
        }
        for (size_t b = 0; b < c.batches; ++b) {
            const QxGeometry& geometry =
                *content->getChild(int(b))->asVisual()->getModel()->getRenderBatches()[0]->getGeometry();
            EXPECT_EQ(next[b], uint32_t(geometry.getIndexBuffer()->getNbIndices())) << what << " batch " << b;
            EXPECT_LE(geometry.getVertexBuffer()->getNbVertices(), 65536) << what << " batch " << b;
        }
    }
}

TEST(VenueDescription, Wgs84PointsAreConvertedThroughTheAnchorsUtmZone)
{
    const double anchor[2] = {8.5417, 47.3769};
    const double corners[3][2] = {{8.5411, 47.3765}, {8.5423, 47.3766}, {8.5419, 47.3774}};
    char text[1024];
    std::snprintf(text, sizeof text,
                  R"({"name": "Zurich", "anchor": {"latitude": %.7f, "longitude": %.7f}, "coordinates": "wgs84",
        "buildings": [{"id": "b", "floors": [{"id": "f", "color": "#d0d0d0",
            "outline": [8.5400, 47.3750, 8.5440, 47.3790],
            "areas": [{"name": "Hall", "polygon": [[%.7f, %.7f], [%.7f, %.7f], [%.7f, %.7f]]}]}]}]})",
                  anchor[1], anchor[0], corners[0][0], corners[0][1], corners[1][0], corners[1][1], corners[2][0],
                  corners[2][1]);
    QxVenueDescription venue;
    std::string error;
    ASSERT_TRUE(venue.parse(text, "zurich.json", ".", error)) << error;

    auto utm = [](double longitude, double latitude, double& x, double& y) {
        const std::string command = "echo '" + std::to_string(longitude) + " " + std::to_string(latitude) +
                                    "' | cs2cs -f %.4f +proj=longlat +datum=WGS84 +to +proj=utm +zone=32 "
                                    "+datum=WGS84 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        const int read = pipe ? fscanf(pipe, "%lf %lf", &x, &y) : 0;
        if (pipe)
            pclose(pipe);
        return read == 2;
    };
    double originX = 0, originY = 0;
    ASSERT_TRUE(utm(anchor[0], anchor[1], originX, originY)) << "cs2cs (proj-bin) is missing";
    const QxVenueDescription::Room& hall = venue.getFloors()[0]->mRooms.at(0);
    ASSERT_EQ(hall.mPolygon.mRings.size(), 1u);
    ASSERT_EQ(hall.mPolygon.mRings[0].size(), 3u);
    for (int i = 0; i < 3; ++i) {
        double x = 0, y = 0;
        ASSERT_TRUE(utm(corners[i][0], corners[i][1], x, y));
        EXPECT_NEAR(hall.mPolygon.mRings[0][size_t(i)].mX, x - originX, 0.002) << "corner " << i;
        EXPECT_NEAR(hall.mPolygon.mRings[0][size_t(i)].mY, y - originY, 0.002) << "corner " << i;
    }
    // The rectangle's corners, turned by the grid, give the outline's bounding box: some 300 m across.
    const QxVenueDescription::Rect& outline = venue.getFloors()[0]->mOutline;
    EXPECT_NEAR(outline.mMaxX - outline.mMinX, 305.0, 5.0);
    EXPECT_NEAR(outline.mMaxY - outline.mMinY, 445.0, 5.0);
}

// Every symbol of the categories' table is drawn into a PNG file that the engine's reader takes: a round
// badge of the category's colour on transparency, the symbol white on it.
TEST(MapSymbols, CategoryIconsAreBadgesTheEnginesPngReaderTakes)
{
    const char* categories[] = {"cafe",    "restaurant", "fashion",  "shoes",       "electronics", "books",
                                "toilets", "lift",       "pharmacy", "supermarket", "information"};
    QxPngImageReader reader;
    for (const char* category : categories) {
        SCOPED_TRACE(category);
        const QxMapSymbols::Entry* entry = QxMapSymbols::findCategorySymbol(category);
        ASSERT_NE(entry, nullptr);
        std::string error;
        const std::vector<unsigned char> png =
            QxMapSymbols::drawIcon(QxMapSymbols::getFolder(), entry->mSymbol, entry->mColour, error);
        ASSERT_FALSE(png.empty()) << error;
        QxRefPtr<QxEngine::QxImage> image =
            reader.read(ImageFiles::bufferOf(std::string(png.begin(), png.end())).get());
        ASSERT_TRUE(image);
        ASSERT_EQ(image->getWidth(), int(QxMapSymbols::mscIconSize));
        ASSERT_EQ(image->getHeight(), int(QxMapSymbols::mscIconSize));
        ASSERT_EQ(image->getComponents(), 4);
        const unsigned char* pixels = image->getData();
        // Within the rim, white (or nearly, along its edges) is the symbol.
        size_t symbol = 0, coloured = 0;
        const double centre = 0.5 * QxMapSymbols::mscIconSize;
        for (unsigned y = 0; y < QxMapSymbols::mscIconSize; ++y) {
            for (unsigned x = 0; x < QxMapSymbols::mscIconSize; ++x) {
                const unsigned char* p = pixels + 4 * (y * QxMapSymbols::mscIconSize + x);
                const bool inner = std::hypot(x + 0.5 - centre, y + 0.5 - centre) < centre - 3.0;
                symbol += inner && p[3] == 255 && std::min({p[0], p[1], p[2]}) >= 192 ? 1 : 0;
                coloured += p[3] == 255 && p[0] == entry->mColour.mRed && p[1] == entry->mColour.mGreen &&
                                    p[2] == entry->mColour.mBlue
                                ? 1
                                : 0;
            }
        }
        EXPECT_EQ(pixels[3], 0) << "a transparent corner";
        EXPECT_GT(symbol, 20u) << "the symbol";
        EXPECT_GT(coloured, 200u) << "the badge";
    }
    EXPECT_EQ(QxMapSymbols::findCategorySymbol("no such trade"), nullptr);

    struct Refused
    {
        const char* symbol;
        const char* message;
    };
    for (const Refused& r : {Refused{"amenity/none", "cannot read the symbol"},
                             Refused{"../symbols/amenity/cafe", "is not a symbol's name"},
                             Refused{"amenity", "is not a symbol's name"}}) {
        std::string error;
        EXPECT_TRUE(QxMapSymbols::drawIcon(QxMapSymbols::getFolder(), r.symbol, {}, error).empty()) << r.symbol;
        EXPECT_NE(error.find(r.message), std::string::npos) << r.symbol << ": " << error;
    }
}
