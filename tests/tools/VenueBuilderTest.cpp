#include "QxMapSymbols.h"
#include "QxVenueBundleWriter.h"
#include "QxVenueDatabaseWriter.h"
#include "QxVenueDescription.h"
#include "QxVenueGenerator.h"
#include "QxVenueTileBuilder.h"
#include "TileRooms.h"
#include "support/ImageFiles.h"
#include "support/RequiredDevices.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include "application/QxViewer.h"
#include "application/loading/QxConfig.h"
#include "archivemanager/QxArchiveManager.h"
#include "buffers/QxDataBuffer.h"
#include "bytearrays/QxByteArray.h"
#include "camera/QxCamera2.h"
#include "images/QxImage.h"
#include "images/QxPngImageReader.h"
#include "labels/QxTextLabelManager.h"
#include "layerdata/QxLibraryLayout.h"
#include "map/QxAppliedPlaceColor.h"
#include "map/QxPlaceColorDescriptor.h"
#include "mapdata/QxPoiDAO.h"
#include "mapdata/QxSQLiteDatabase.h"
#include "objects/QxVisual.h"
#include "positions/QxProjectionXform.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderer.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexCursor.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "textures/QxTextureDescriptor.h"
#include "textures/QxTextureSampler.h"
#include "tiles/QxQuadtreeLayout.h"
#include "xml/QxXmlDocument.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

const std::string kBundle = QX_SAMPLE_BUNDLE_DIR;
// The office: rectangles, textures and icons of files, the venue the layout, texture and place tests below
// were first written against.
const std::string kOffice = QX_OFFICE_BUNDLE_DIR;

// Reads one archive file the way a layer does: the root first, then each part as the byte range that the
// root's offsets give it (the last part runs to the end of the file).
class ArchiveFile
{
public:
    ArchiveFile(QxArchiveManager& manager, const fs::path& path)
        : mManager(manager), mBytes(readFile(path)), mRoot(manager.loadFile(path.string(), "bin"))
    {
        if (const QxDataLayout* layout = dynamic_cast<const QxDataLayout*>(mRoot.get()))
            mOffsets = layout->getElementOffsets();
    }

    // Empty for a part of no bytes.
    std::string range(unsigned part) const
    {
        const size_t start = mOffsets.at(part);
        const size_t end = part + 1 < mOffsets.size() ? mOffsets[part + 1] : mBytes.size();
        return start < end && end <= mBytes.size() ? mBytes.substr(start, end - start) : std::string();
    }
    QxRefPtr<QxObject> load(unsigned part) const
    {
        std::istringstream stream(range(part));
        return range(part).empty() ? nullptr : mManager.deserialize(stream, "bin");
    }

    QxArchiveManager& mManager;
    std::string mBytes;
    QxRefPtr<QxObject> mRoot;
    std::vector<uint32_t> mOffsets;
};

std::vector<std::string> visualNames(const QxNode& content)
{
    std::vector<std::string> names;
    for (const auto& child : content.getChildren())
        names.push_back(child && child->asVisual() ? child->getName() : "(not a visual)");
    return names;
}

// A bundle's description, read once, and a tile builder over it: what tells where a tile's mesh draws each
// room.
struct Described
{
    QxVenueDescription mVenue;
    std::unique_ptr<QxVenueTileBuilder> mBuilder;

    const QxVenueDescription::Floor& floor(const std::string& id) const
    {
        for (const QxVenueDescription::Floor* floor : mVenue.getFloors())
            if (floor->mId == id)
                return *floor;
        throw std::runtime_error("no floor " + id);
    }
};

const Described& described(const std::string& path)
{
    static std::map<std::string, std::unique_ptr<Described>> loaded;
    std::unique_ptr<Described>& entry = loaded[path];
    if (!entry) {
        entry = std::make_unique<Described>();
        std::string error;
        EXPECT_TRUE(entry->mVenue.load(path, error)) << error;
        entry->mBuilder = std::make_unique<QxVenueTileBuilder>(entry->mVenue);
    }
    return *entry;
}

std::vector<TileRoom> tileRooms(const std::string& venuePath, const std::string& floorId, unsigned tile,
                                const QxNode& content)
{
    const Described& d = described(venuePath);
    return tileRoomsOf(d.mVenue, *d.mBuilder, d.floor(floorId), tile, content);
}

// "slab" and the names of the rooms that a tile's mesh draws, in their order.
std::vector<std::string> roomNames(const std::vector<TileRoom>& rooms)
{
    std::vector<std::string> names;
    for (const TileRoom& room : rooms)
        names.push_back(room.mName);
    return names;
}

// x/y extremes of some vertices, and their z.
struct Extent
{
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f, z = 0.0f;
};

// x/y extremes of a room's own vertices in its tile, and their z.
Extent extentOf(const TileRoom& room)
{
    Extent e;
    for (const std::array<float, 3>& p : room.mPositions) {
        e.minX = std::min(e.minX, p[0]);
        e.maxX = std::max(e.maxX, p[0]);
        e.minY = std::min(e.minY, p[1]);
        e.maxY = std::max(e.maxY, p[1]);
        e.z = p[2];
    }
    return e;
}

class SampleBundle : public ::testing::Test
{
protected:
    QxSpatialTagMap mTags;
    QxArchiveManager mManager{&mTags, nullptr, 2};
};

class OfficeBundle : public SampleBundle
{
};

} // namespace

TEST_F(OfficeBundle, LayoutRootsListTheOffsetsOfReadableTiles)
{
    const unsigned level3 = QxQuadtreeLayout::getFirstTileIndex(3);
    using Names = std::vector<std::string>;
    struct Case
    {
        const char* floor;
        unsigned level, x, y;
        Names names; // empty: the floor does not reach into the tile
    };
    const Case cases[] = {
        {"main-0", 0, 0, 0, {"slab", "Entrance Hall", "Cafe", "Shop", "Conference Room", "Toilets", "Stairs"}},
        {"main-0", 3, 1, 2, {"slab", "Cafe"}},
        {"main-0", 3, 3, 4, {"slab", "Conference Room"}},
        {"main-0", 3, 4, 4, {"slab", "Conference Room"}},
        {"main-0", 3, 0, 0, {}},
        {"main-1", 1, 0, 0, {"slab", "Open Office"}}, // lower left: x and y in [-64, 0]
        {"main-2", 3, 6, 3, {}},                      // east of the top floor's outline
        {"main-2", 2, 2, 2, {"slab", "Roof Terrace"}},
    };
    std::map<std::string, std::unique_ptr<ArchiveFile>> files;
    for (const char* floor : {"main-0", "main-1", "main-2"}) {
        auto file = std::make_unique<ArchiveFile>(mManager, fs::path(kOffice) / (std::string(floor) + ".bin"));
        ASSERT_NE(file->mBytes.substr(0, 8).find("QSG4"), std::string::npos) << floor << ": not a scene archive";
        auto* layout = dynamic_cast<QxQuadtreeLayout*>(file->mRoot.get());
        ASSERT_NE(layout, nullptr) << floor;
        EXPECT_EQ(layout->getProductID(), floor);
        EXPECT_EQ(layout->getEndDepth(), 3u);
        EXPECT_EQ(layout->getRootSize(), 128.0f);
        EXPECT_TRUE(layout->getCenteredTiles());
        ASSERT_EQ(file->mOffsets.size(), QxQuadtreeLayout::getTileCount(3));

        // Offsets ascend from the end of the root to within the file; every range that holds bytes is a
        // whole tile, and a floor spreads over several tiles of the deepest level.
        unsigned deepTiles = 0;
        for (unsigned part = 0; part < file->mOffsets.size(); ++part) {
            EXPECT_GT(file->mOffsets[part], 0u);
            EXPECT_LE(file->mOffsets[part], file->mBytes.size());
            if (part > 0) {
                EXPECT_GE(file->mOffsets[part], file->mOffsets[part - 1]) << floor << " part " << part;
            }
            if (file->range(part).empty())
                continue;
            QxRefPtr<QxObject> content = file->load(part);
            ASSERT_NE(dynamic_cast<QxNode*>(content.get()), nullptr) << floor << " part " << part;
            EXPECT_EQ(static_cast<QxSpatial*>(content.get())->getName(),
                      std::string(floor) + " tile " + std::to_string(part));
            deepTiles += part >= level3 ? 1 : 0;
        }
        EXPECT_GE(deepTiles, 12u) << floor;
        files[floor] = std::move(file);
    }
    // The first tile starts right after the root.
    std::ostringstream root;
    ASSERT_TRUE(mManager.serialize(files["main-0"]->mRoot.get(), root, "bin"));
    EXPECT_EQ(files["main-0"]->mOffsets[0], root.str().size());

    for (const Case& c : cases) {
        const unsigned index =
            QxQuadtreeLayout::encodeTile(c.level, c.x, c.y, QxQuadtreeLayout::getFirstTileIndex(c.level));
        const ArchiveFile& file = *files[c.floor];
        QxRefPtr<QxObject> content = file.load(index);
        const std::string what = std::string(c.floor) + " tile " + std::to_string(index);
        if (c.names.empty()) {
            EXPECT_TRUE(file.range(index).empty()) << what;
            continue;
        }
        auto* node = dynamic_cast<QxNode*>(content.get());
        ASSERT_NE(node, nullptr) << what;
        // One mesh for the whole tile, which draws the slab and each room in its own run of triangles: one
        // batch, or on a floor with textures one per library entry drawn.
        const Names names = visualNames(*node);
        EXPECT_EQ(names, Names(names.size(), "shapes")) << what;
        if (!described(QX_OFFICE_VENUE).floor(c.floor).usesTextures()) {
            EXPECT_EQ(names.size(), 1u) << what;
        }
        EXPECT_EQ(roomNames(tileRooms(QX_OFFICE_VENUE, c.floor, index, *node)), c.names) << what;
    }
}

// A layer with a library draws every batch through it, so a floor with textures draws each surface with a
// library entry: close up (the deepest level) its pattern when it names one, else the swatch of its colour.
// A floor without textures draws vertex colours.
TEST_F(OfficeBundle, FloorsWithTexturesDrawLibraryEntriesInTheTileFrameOthersColours)
{
    // The library: the two image files, then the swatches of main-0's colours in description order.
    const int floorTiles = 0, carpet = 1, slabSwatch = 2, conferenceSwatch = 6, cafeSwatch = 4;
    struct Case
    {
        const char* floor;
        unsigned level, x, y;
        const char* room;
        // The room's piece, relative to the tile's centre.
        Extent expected;
        // Library entries of the room and the slab; -1: vertex colours.
        int roomEntry, slabEntry;
    };
    const float h = QxVenueTileBuilder::mscRoomHeight;
    const Case cases[] = {
        // Level-3 tiles are 16 m: tile (3, 4) spans x [-16, 0], y [0, 16], centre (-8, 8).
        {"main-0", 3, 3, 4, "Conference Room", {2, -6, 8, 4, h}, carpet, floorTiles},
        {"main-0", 3, 4, 4, "Conference Room", {-8, -6, -2, 4, h}, carpet, floorTiles},
        // Tile (1, 2) spans x [-48, -32], y [-32, -16], centre (-40, -24); the cafe names no texture.
        {"main-0", 3, 1, 2, "Cafe", {0, -1, 8, 8, h}, cafeSwatch, floorTiles},
        // The level-0 tile is centred on the anchor.
        {"main-0", 0, 0, 0, "Conference Room", {-6, 2, 6, 12, h}, conferenceSwatch, slabSwatch},
        {"main-1", 3, 4, 4, "Library", {-8, -3, 8, 8, h}, -1, -1},
    };
    std::map<std::string, std::unique_ptr<ArchiveFile>> files;
    for (const Case& c : cases) {
        auto& file = files[c.floor];
        if (!file)
            file = std::make_unique<ArchiveFile>(mManager, fs::path(kOffice) / (std::string(c.floor) + ".bin"));
        const unsigned index =
            QxQuadtreeLayout::encodeTile(c.level, c.x, c.y, QxQuadtreeLayout::getFirstTileIndex(c.level));
        const std::string what = std::string(c.floor) + " tile " + std::to_string(index);
        QxRefPtr<QxObject> content = file->load(index);
        auto* node = dynamic_cast<QxNode*>(content.get());
        ASSERT_NE(node, nullptr) << what;
        const std::vector<TileRoom> rooms = tileRooms(QX_OFFICE_VENUE, c.floor, index, *node);
        const TileRoom* room = nullptr;
        const TileRoom* slab = rooms.empty() || rooms[0].mName != "slab" ? nullptr : &rooms[0];
        for (const TileRoom& candidate : rooms)
            if (candidate.mName == c.room)
                room = &candidate;
        ASSERT_TRUE(room && slab) << what;
        const Extent e = extentOf(*room);
        EXPECT_FLOAT_EQ(e.minX, c.expected.minX) << what;
        EXPECT_FLOAT_EQ(e.minY, c.expected.minY) << what;
        EXPECT_FLOAT_EQ(e.maxX, c.expected.maxX) << what;
        EXPECT_FLOAT_EQ(e.maxY, c.expected.maxY) << what;
        EXPECT_FLOAT_EQ(e.z, c.expected.z) << what;
        EXPECT_FLOAT_EQ(extentOf(*slab).z, 0.0f);

        struct Use
        {
            const TileRoom* room;
            int entry;
        };
        for (const Use& use : {Use{room, c.roomEntry}, Use{slab, c.slabEntry}}) {
            const QxRenderBatch& batch = *use.room->mVisual->getModel()->getRenderBatches().at(0);
            const auto& descriptors = batch.getTextureDescriptors();
            const QxVertexFormat* format = batch.getGeometry()->getVertexBuffer()->getFormat();
            EXPECT_EQ(batch.getGeometry()->getPrimitiveType(), QxGeometry::eTriangles);
            EXPECT_EQ(use.room->mIndices.size(), 6u) << what << " " << use.room->mName;
            if (use.entry < 0) {
                EXPECT_TRUE(descriptors.empty()) << what;
                EXPECT_EQ(format->toString(), "P3fC4b");
                continue;
            }
            ASSERT_EQ(descriptors.count("sDiffuse"), 1u) << what;
            const QxTextureDescriptor& descriptor = *descriptors.at("sDiffuse");
            EXPECT_EQ(descriptor.getSaveMode(), QxTextureDescriptor::eSaveLibrary);
            EXPECT_EQ(descriptor.getLibraryIndex(), use.entry) << what << " " << use.room->mName;
            const bool pattern = use.entry < 2;
            EXPECT_EQ(descriptor.getWrapS(),
                      pattern ? QxTextureSampler::eSC_Repeat : QxTextureSampler::eSC_ClampEdge);
            EXPECT_NE(format->findAttribute(QxVertexFormat::eTexCoord0), nullptr);
        }
    }
}

namespace {

// The colour of a PNG file of one RGBA pixel, read with zlib alone; false when the file is not one, or a
// chunk's checksum is wrong.
bool readSwatch(const std::string& png, unsigned char rgba[4])
{
    if (png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
        return false;
    auto big = [&](size_t at) {
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i)
            value = value << 8 | static_cast<unsigned char>(png.at(at + i));
        return value;
    };
    std::string idat;
    bool header = false;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = big(at);
        const std::string type = png.substr(at + 4, 4);
        const std::string data = png.substr(at + 8, length);
        const auto* bytes = reinterpret_cast<const Bytef*>(png.data() + at + 4);
        if (crc32(0L, bytes, length + 4) != big(at + 8 + length))
            return false;
        if (type == "IHDR")
            header = data == std::string("\0\0\0\1\0\0\0\1\x08\x06\0\0\0", 13);
        if (type == "IDAT")
            idat += data;
        if (type == "IEND")
            break;
        at += 12 + length;
    }
    unsigned char scanline[5];
    uLongf size = sizeof scanline;
    if (!header || uncompress(scanline, &size, reinterpret_cast<const Bytef*>(idat.data()), idat.size()) != Z_OK ||
        size != 5 || scanline[0] != 0)
        return false;
    std::memcpy(rgba, scanline + 1, 4);
    return true;
}

} // namespace

TEST_F(OfficeBundle, TheLibraryHoldsEachImageFileWholeThenTheSwatches)
{
    ArchiveFile library(mManager, fs::path(kOffice) / QxVenueBundleWriter::mscLibraryFile);
    ASSERT_NE(QxLibraryLayout::cast(library.mRoot.get()), nullptr);
    const char* files[] = {"textures/floor-tiles.png", "textures/carpet.png"};
    // main-0's slab and room colours, each once; the other floors use no texture.
    const std::vector<std::array<unsigned char, 4>> swatches = {
        {0xd8, 0xd4, 0xcc, 0xff}, {0xf2, 0xe6, 0xc9, 0xff}, {0xe9, 0xb8, 0x72, 0xff}, {0x9c, 0xc5, 0xa1, 0xff},
        {0xb0, 0x4a, 0x55, 0xff}, {0xa7, 0xc6, 0xda, 0xff}, {0xc0, 0xc0, 0xc0, 0xff}};
    ASSERT_EQ(library.mOffsets.size(), 2u + swatches.size());
    for (unsigned i = 0; i < library.mOffsets.size(); ++i) {
        QxRefPtr<QxObject> part = library.load(i);
        auto* array = dynamic_cast<QxByteArray*>(part.get());
        ASSERT_NE(array, nullptr) << i;
        const std::string bytes(reinterpret_cast<const char*>(array->getData()), size_t(array->getSize()));
        if (i < 2) {
            EXPECT_EQ(bytes, readFile(fs::path(QX_OFFICE_VENUE).parent_path() / files[i])) << files[i];
            continue;
        }
        std::array<unsigned char, 4> rgba{};
        ASSERT_TRUE(readSwatch(bytes, rgba.data())) << "entry " << i;
        EXPECT_EQ(rgba, swatches[i - 2]) << "entry " << i;
    }
}

TEST_F(OfficeBundle, TheConfigurationHasOneSimpleLayerPerFloor)
{
    QxXmlDocument config(readFile(fs::path(kOffice) / QxVenueBundleWriter::mscConfigFile));
    ASSERT_TRUE(config.isValid());
    struct Expected
    {
        std::string name, archive, library, translate;
    };
    const Expected expected[] = {
        {"main-0", "main-0.bin", "textures.bin", "0,0,0"},
        {"main-1", "main-1.bin", "", "0,0,4.5"},
        {"main-2", "main-2.bin", "", "0,0,9"},
    };
    QxXmlNode layers = config.select("/qxconfig/datasets/dataset[@name='Sample Venue']/layer");
    for (const Expected& e : expected) {
        ASSERT_TRUE(layers.hasNext()) << e.name;
        layers.next();
        std::string name, type, archive, library, translate;
        layers.getString("@name", name, "");
        layers.getString("@type", type, "");
        layers.getString("@archive", archive, "");
        layers.getString("@library", library, "");
        layers.getString("@translate", translate, "");
        EXPECT_EQ(name, e.name);
        EXPECT_EQ(type, "QxSimpleLayer");
        EXPECT_EQ(archive, e.archive);
        EXPECT_EQ(library, e.library);
        EXPECT_EQ(translate, e.translate);
        EXPECT_TRUE(fs::exists(fs::path(kOffice) / archive)) << archive;
    }
    EXPECT_FALSE(layers.hasNext());
    double latitude = 0, longitude = 0;
    config.getDouble("datasets/dataset/@latitude", latitude, 0);
    config.getDouble("datasets/dataset/@longitude", longitude, 0);
    EXPECT_DOUBLE_EQ(latitude, 46.5191);
    EXPECT_DOUBLE_EQ(longitude, 6.6323);
}

// The anchor is the scene's origin: the layout's projection takes it to (0, 0), and its offsets are the
// anchor's UTM coordinates as PROJ's own command-line tool gives them.
TEST_F(OfficeBundle, TheProjectionPutsTheAnchorAtTheOrigin)
{
    QxRefPtr<QxObject> root = mManager.loadFile(kOffice + "/main-1.bin", "bin");
    auto* layout = dynamic_cast<QxQuadtreeLayout*>(root.get());
    ASSERT_NE(layout, nullptr);
    std::map<std::string, std::string> values;
    std::istringstream pairs(layout->getProjectionDescriptor());
    for (std::string pair; std::getline(pairs, pair, '&');)
        values[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
    ASSERT_EQ(values["name"], "utm");
    EXPECT_EQ(values["zone"], "32");
    EXPECT_EQ(values["north"], "true");
    const double xOffset = std::stod(values["xoffset"]);
    const double yOffset = std::stod(values["yoffset"]);

    QxRefPtr<QxProjectionXform> projection(new QxProjectionXform());
    ASSERT_TRUE(projection->createProjection("utm", 32, true, xOffset, yOffset));
    double x = 1, y = 1, z = 0;
    ASSERT_TRUE(projection->toXYZ(&x, &y, &z, true, true, 46.5191, 6.6323, 0.0));
    EXPECT_NEAR(x, 0.0, 0.001);
    EXPECT_NEAR(y, 0.0, 0.001);

    FILE* pipe = popen("echo '6.6323 46.5191' | cs2cs -f %.3f +proj=longlat +datum=WGS84 +to +proj=utm "
                       "+zone=32 +datum=WGS84 2>/dev/null",
                       "r");
    ASSERT_NE(pipe, nullptr);
    double eastings = 0, northings = 0;
    const int read = fscanf(pipe, "%lf %lf", &eastings, &northings);
    pclose(pipe);
    ASSERT_EQ(read, 2) << "cs2cs (proj-bin) is missing";
    EXPECT_NEAR(xOffset, eastings, 0.002);
    EXPECT_NEAR(yOffset, northings, 0.002);
}

namespace {

// A map database read with SQLite's own API, read-only; values as SQLite's texts, "NULL" for SQL NULL.
class MapDatabase
{
public:
    using Row = std::vector<std::string>;

    explicit MapDatabase(const std::string& path)
    {
        if (sqlite3_open_v2(path.c_str(), &mDb, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            ADD_FAILURE() << path << ": " << sqlite3_errmsg(mDb);
    }
    ~MapDatabase() { sqlite3_close(mDb); }
    MapDatabase(const MapDatabase&) = delete;
    MapDatabase& operator=(const MapDatabase&) = delete;

    // Texts bound to the parameters in order. A statement that does not prepare fails the test.
    std::vector<Row> query(const std::string& sql, const std::vector<std::string>& parameters = {}) const
    {
        std::vector<Row> rows;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(mDb, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(mDb);
            return rows;
        }
        for (size_t i = 0; i < parameters.size(); ++i)
            sqlite3_bind_text(statement, int(i) + 1, parameters[i].c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            Row row;
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                const unsigned char* text = sqlite3_column_text(statement, c);
                row.push_back(text ? reinterpret_cast<const char*>(text) : "NULL");
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(statement);
        return rows;
    }
    // The first column of the first row; empty without one.
    std::string value(const std::string& sql, const std::vector<std::string>& parameters = {}) const
    {
        const std::vector<Row> rows = query(sql, parameters);
        return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
    }
    long long count(const std::string& table) const { return std::stoll(value("SELECT COUNT(*) FROM " + table)); }

private:
    sqlite3* mDb = nullptr;
};

} // namespace

namespace {

struct BuilderRun
{
    int status = -1;
    std::string errors;
};

BuilderRun runBuilder(const std::string& arguments, const TempDir& dir)
{
    const std::string errors = dir.file("stderr.txt");
    const int raw = std::system((std::string(QX_VENUE_BUILDER) + " " + arguments + " 2> " + errors).c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(errors)};
}

// Every file under the folder, by its path relative to it.
std::map<std::string, std::string> filesOf(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = readFile(entry.path());
    return files;
}

} // namespace

TEST(VenueBuilder, TheSameDescriptionGivesTheSameBytes)
{
    TempDir dir;
    for (const char* out : {"a", "b"})
        ASSERT_EQ(runBuilder(std::string(QX_SAMPLE_VENUE) + " " + dir.file(out), dir).status, 0);
    const auto first = filesOf(dir.file("a"));
    // Seven layer archives (six floors and the site), the map database, the configuration, the descriptor,
    // the labels' font, the logo, the three models of the furniture and the two of the buildings, the five files
    // of the SDK and the icon of each category that a place shows.
    const std::string icons =
        MapDatabase(dir.file("a/map.db")).value("SELECT COUNT(DISTINCT imageName) FROM mapImages");
    EXPECT_EQ(first.size(), 22u + std::stoul(icons));
    for (const char* file : {"models/bench.bin", "models/kiosk.bin", "models/tree.bin", "models/building-main.bin",
                             "models/building-annex.bin", "site.bin", "resources/qx_app_params.json",
                             "resources/qx_venue_layout.json", "resources/default/qx_localized.json",
                             "resources/fr/qx_localized.json", "resources/qx_app_theme.json"})
        EXPECT_EQ(first.count(file), 1u) << file;
    EXPECT_GE(std::stoul(icons), 20u);
    EXPECT_TRUE(first == filesOf(dir.file("b")));
    EXPECT_TRUE(first == filesOf(kBundle)) << "the build's bundle is the one the description gives";
}

namespace {

json sampleVenue()
{
    return json::parse(readFile(QX_SAMPLE_VENUE));
}

json officeVenue()
{
    return json::parse(readFile(QX_OFFICE_VENUE));
}

} // namespace

TEST(VenueBuilder, MalformedDescriptionsAreRefusedWithTheirPlace)
{
    struct Case
    {
        const char* what;
        std::function<void(json&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"no anchor", [](json& v) { v.erase("anchor"); }, "venue.json: missing \"anchor\""},
        {"latitude beyond UTM", [](json& v) { v["anchor"]["latitude"] = 88; }, "anchor.latitude: must lie"},
        {"a text for a number", [](json& v) { v["anchor"]["longitude"] = "east"; },
         "anchor.longitude: expected a finite number"},
        {"tile depth too deep", [](json& v) { v["tileDepth"] = 9; }, "tileDepth: expected a whole number"},
        {"no buildings", [](json& v) { v["buildings"] = json::array(); }, "buildings: expected a non-empty"},
        {"three numbers for a rectangle",
         [](json& v) {
             v["buildings"][0]["floors"][1]["outline"] = {0, 0, 5};
         },
         "buildings[0].floors[1].outline: expected [minX, minY, maxX, maxY]"},
        {"an empty rectangle",
         [](json& v) {
             v["buildings"][0]["floors"][0]["rooms"][2]["rect"] = {5, 0, 5, 3};
         },
         "buildings[0].floors[0].rooms[2].rect: min must be below max"},
        {"a room outside its floor",
         [](json& v) {
             v["buildings"][0]["floors"][2]["rooms"][0]["rect"] = {30, 0, 35, 3};
         },
         "buildings[0].floors[2].rooms[0].rect: lies outside the floor's outline"},
        {"a colour by name", [](json& v) { v["buildings"][0]["floors"][0]["color"] = "grey"; },
         "buildings[0].floors[0].color: expected \"#rrggbb\""},
        {"a floor id used twice", [](json& v) { v["buildings"][0]["floors"][2]["id"] = "main-0"; },
         "buildings[0].floors[2].id: \"main-0\" is used twice"},
        {"a path in an id", [](json& v) { v["buildings"][0]["floors"][0]["id"] = "../up"; },
         "may hold only letters, digits"},
        {"an unknown texture", [](json& v) { v["buildings"][0]["floors"][1]["texture"] = "marble"; },
         "buildings[0].floors[1].texture: no texture is named \"marble\""},
        {"a missing image", [](json& v) { v["textures"][1]["file"] = "textures/none.png"; },
         "textures[1].file: cannot read"},
        {"a room without a name", [](json& v) { v["buildings"][0]["floors"][0]["rooms"][0].erase("name"); },
         "buildings[0].floors[0].rooms[0]: missing \"name\""},
        {"an unknown icon", [](json& v) { v["buildings"][0]["floors"][1]["rooms"][2]["icon"] = "carpet"; },
         "buildings[0].floors[1].rooms[2].icon: no icon is named \"carpet\""},
        // An icon's name names its image file in the bundle.
        {"an icon named like a path", [](json& v) { v["icons"][0]["name"] = "../info"; },
         "icons[0].name: \"../info\" may hold only letters, digits"},
        {"an icon named twice", [](json& v) { v["icons"][1]["name"] = "info"; },
         "icons[1].name: \"info\" is used twice"},
        {"a missing icon file", [](json& v) { v["icons"][1]["file"] = "icons/none.png"; },
         "icons[1].file: cannot read"},
        {"furniture the builder cannot make",
         [](json& v) {
             v["buildings"][0]["floors"][0]["furniture"] =
                 json::parse(R"([{"model": "sofa", "position": [1, 1]}])");
         },
         "buildings[0].floors[0].furniture[0].model: \"sofa\" is no model: bench, kiosk, tree"},
        {"furniture off its floor",
         [](json& v) {
             v["buildings"][0]["floors"][0]["furniture"] = json::parse(
                 R"([{"model": "tree", "position": [1, 1]}, {"model": "tree", "position": [900, 1]}])");
         },
         "buildings[0].floors[0].furniture[1].position: lies outside the floor's outline"},
        {"furniture of no size",
         [](json& v) {
             v["buildings"][0]["floors"][0]["furniture"] =
                 json::parse(R"([{"model": "bench", "position": [1, 1], "scale": 0}])");
         },
         "buildings[0].floors[0].furniture[0].scale: expected above 0"},
        {"two floors of one level", [](json& v) { v["buildings"][0]["floors"][2]["level"] = 1; },
         "buildings[0].floors[2].level: level 1 is used twice"},
        {"a level of no storey", [](json& v) { v["buildings"][0]["floors"][0]["level"] = 0.5; },
         "buildings[0].floors[0].level: expected an integer"},
        {"a connected floor that does not exist",
         [](json& v) {
             v["buildings"][0]["floors"][0]["connectedFloors"] = {"main-1", "roof"};
         },
         "buildings[0].floors[0].connectedFloors[1]: \"roof\" is no other floor"},
        {"a floor connected to itself",
         [](json& v) { v["buildings"][0]["floors"][1]["connectedFloors"] = {"main-1"}; },
         "buildings[0].floors[1].connectedFloors[0]: \"main-1\" is no other floor"},
        // Floors, buildings, the site and the limits name places of the map together.
        {"a floor named like the limits", [](json& v) { v["buildings"][0]["floors"][1]["id"] = "limits"; },
         "buildings[0].floors[1].id: \"limits\" names a building or place already"},
        {"a building named like a floor", [](json& v) { v["buildings"][0]["id"] = "main-2"; },
         "buildings[0].floors[2].id: \"main-2\" names a building or place already"},
        {"a site named like a floor",
         [](json& v) {
             v["site"] = json::parse(R"({"id": "main-0", "color": "#ffffff", "outline": [0, 0, 5, 5]})");
         },
         "site.id: \"main-0\" is used twice"},
        {"a site named like the building",
         [](json& v) {
             v["site"] = json::parse(R"({"id": "main", "color": "#ffffff", "outline": [0, 0, 5, 5]})");
         },
         "site.id: \"main\" names a building or place already"},
        {"a site with connected floors",
         [](json& v) {
             v["site"] = json::parse(
                 R"({"id": "site", "color": "#ffffff", "outline": [0, 0, 5, 5], "connectedFloors": ["main-0"]})");
         },
         "site.connectedFloors: the site is no building's floor"},
        {"texts of an unknown floor",
         [](json& v) {
             v["languages"] = {{"fr", {{"attic", {{"name", "Grenier"}}}}}};
         },
         "languages.fr.attic: names no building, floor or site"},
        {"texts in the default folder",
         [](json& v) {
             v["languages"] = {{"default", json::object()}};
         },
         "languages.default: expected a language"},
        {"a language folder like a path",
         [](json& v) {
             v["languages"] = {{"../fr", json::object()}};
         },
         "languages.../fr: expected a language"},
        {"a text that is no text",
         [](json& v) {
             v["languages"] = {{"fr", {{"main", {{"name", 3}}}}}};
         },
         "languages.fr.main.name: expected a string"},
        {"place texts with a key of no place",
         [](json& v) {
             v["languages"] = {{"fr", {{"places", {{"main-0.1", {{"shortName", "X"}}}}}}}};
         },
         "languages.fr.places.main-0.1.shortName: expected \"name\", \"icon\", \"description\" or \"categories\""},
        {"place categories that are no list",
         [](json& v) {
             v["languages"] = {{"fr", {{"places", {{"main-0.1", {{"categories", "food"}}}}}}}};
         },
         "languages.fr.places.main-0.1.categories: expected a list of category ids"},
        {"category texts with a description",
         [](json& v) {
             v["languages"] = {{"fr", {{"categories", {{"food", {{"description", "X"}}}}}}}};
         },
         "languages.fr.categories.food.description: expected \"name\" or \"icon\""},
        {"parameters that are no object", [](json& v) { v["appParams"] = json::array({1}); },
         "appParams: expected an object"},
        {"a misspelt theme key",
         [](json& v) {
             v["theme"] = {{"colors", {{"colourAccent", "#ffffff"}}}};
         },
         "theme.colors.colourAccent: is no theme key"},
        {"a theme switch as text",
         [](json& v) {
             v["theme"] = {{"useSystemAsDefault", "yes"}};
         },
         "theme.useSystemAsDefault: expected true or false"},
        {"an unknown connector kind",
         [](json& v) {
             v["connectors"] = json::parse(
                 R"([{"kind": "bridge", "stops": [{"floor": "main-0", "at": [1, 1]}, {"floor": "main-1", "at": [1, 1]}]}])");
         },
         "connectors[0].kind: \"bridge\" is no connector kind: stairs, escalator, lift or passage"},
    };
    const std::string folder = fs::path(QX_OFFICE_VENUE).parent_path().string();
    for (const Case& c : cases) {
        json venue = officeVenue();
        c.change(venue);
        QxVenueDescription description;
        std::string error;
        EXPECT_FALSE(description.parse(venue.dump(), "venue.json", folder, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
    QxVenueDescription description;
    std::string error;
    EXPECT_FALSE(description.parse("{\"name\": \"x\",", "venue.json", folder, error));
    EXPECT_NE(error.find("venue.json: not valid JSON"), std::string::npos) << error;
    EXPECT_TRUE(description.parse(officeVenue().dump(), "venue.json", folder, error)) << error;
}

TEST(VenueBuilder, FailuresExitNonZeroWithAMessageAndNoConfiguration)
{
    TempDir dir;
    json venue = officeVenue();
    venue["buildings"][0]["floors"][0]["rooms"][1]["color"] = "#12345";
    const std::string broken = dir.write("broken.json", venue.dump());
    fs::copy(fs::path(QX_OFFICE_VENUE).parent_path() / "textures", dir.file("textures"));
    fs::copy(fs::path(QX_OFFICE_VENUE).parent_path() / "icons", dir.file("icons"));

    struct Case
    {
        const char* what;
        std::string arguments;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"a malformed description", broken + " " + dir.file("out"), 1,
         "venue-builder: error: broken.json: buildings[0].floors[0].rooms[1].color"},
        {"a missing description", dir.file("none.json") + " " + dir.file("out"), 1, "none.json: cannot be read"},
        {"an output folder under a file", std::string(QX_OFFICE_VENUE) + " " + broken + "/out", 1,
         "cannot be created"},
        {"no output folder", std::string(QX_OFFICE_VENUE), 2, "usage: venue-builder"},
        {"a generated venue without floors", "--generate 0 10 1 " + dir.file("out"), 2,
         "the number of floors must lie within 1 to"},
        {"too many rooms per floor", "--generate 1 100001 1 " + dir.file("out"), 2,
         "the number of rooms per floor must lie within"},
        {"a size that is no number", "--generate two 10 1 " + dir.file("out"), 2, "FLOORS must be a number"},
        {"a negative seed", "--generate 1 10 -1 " + dir.file("out"), 2, "SEED from 0"},
        {"a generated venue without output folder", "--generate 1 10 1", 2, "usage: venue-builder"},
        {"a generated venue of no buildings", "--generate 1 10 1 " + dir.file("out") + " --buildings 0", 2,
         "the number of buildings must lie within 1 to"},
        {"buildings that are no number", "--generate 1 10 1 " + dir.file("out") + " --buildings many", 2,
         "--buildings must be a number"},
        {"buildings of a description", std::string(QX_OFFICE_VENUE) + " " + dir.file("out") + " --buildings 2", 2,
         "usage: venue-builder"},
    };
    for (const Case& c : cases) {
        const BuilderRun run = runBuilder(c.arguments, dir);
        EXPECT_EQ(run.status, c.status) << c.what;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.what << ": " << run.errors;
    }
    EXPECT_FALSE(fs::exists(dir.file("out/qx_config.xml")));
}

// The dataset the builder writes starts with the whole venue in view and in its extent, wherever the
// venue lies around its anchor and whatever its size: a camera above the floors looking down at them, every
// outline corner within the default field of view (a cone of 26 degrees, as a window of 400 pixels
// sees) and within the far plane, an extent that holds every outline and the camera's ground point without
// being much larger, and the bundle's clear colour.
TEST(VenueBuilder, TheDatasetStartsWithTheWholeVenueInViewAndInItsExtent)
{
    struct Case
    {
        const char* what;
        json venue;
    };
    json tower = json::parse(R"({"name": "Tower", "anchor": {"latitude": -33.87, "longitude": 151.21},
        "buildings": [{"id": "t", "floors": [
            {"id": "t0", "outline": [200, 50, 260, 90], "color": "#808080"},
            {"id": "t1", "elevation": 60, "outline": [210, 60, 250, 80], "color": "#909090"}]}]})");
    json wide = json::parse(R"({"name": "Wide", "anchor": {"latitude": 60.17, "longitude": 24.94},
        "tileDepth": 1, "buildings": [{"id": "w", "floors": [
            {"id": "w0", "outline": [-9000, -500, 9000, 500], "color": "#808080"}]}]})");
    const Case cases[] = {
        {"the sample venue", sampleVenue()},
        {"a tall venue away from its anchor, south of the equator", tower},
        {"a venue kilometres wide", wide},
    };
    const std::string folder = fs::path(QX_SAMPLE_VENUE).parent_path().string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QxVenueDescription venue;
        std::string error;
        ASSERT_TRUE(venue.parse(c.venue.dump(), "venue.json", folder, error)) << error;
        TempDir dir;
        ASSERT_TRUE(QxVenueBundleWriter::write(venue, dir.file("bundle"), error)) << error;
        QxEngine::QxViewer viewer(QxEngine::QxViewer::eRendererNoHead, nullptr);
        ASSERT_EQ(viewer.setupFromConfiguration(dir.file("bundle/qx_config.xml"), 0, ""), 0);
        ASSERT_EQ(viewer.loadDataset(0), 0);

        const QxCamera2& camera = *viewer.getCamera();
        const QxVec3f position = camera.getPosition();
        const QxVec3f direction = camera.getDirection();
        EXPECT_LT(direction[2], -0.5f) << "looks down";
        EXPECT_GT(camera.getUp()[2], 0.5f) << "north up";
        const int32_t* extent = viewer.getDatasetExtent();
        ASSERT_NE(extent, nullptr);
        for (const QxVenueDescription::Floor* floor : venue.getFloors()) {
            const QxVenueDescription::Rect& r = floor->mOutline;
            for (double x : {r.mMinX, r.mMaxX}) {
                for (double y : {r.mMinY, r.mMaxY}) {
                    const QxVec3f toCorner = QxVec3f(float(x), float(y), float(floor->mElevation)) - position;
                    const float distance = toCorner.length();
                    const float angle = std::acos(toCorner.dot(direction) / distance) * 180.0f / 3.14159265f;
                    EXPECT_LE(angle, 26.0f) << floor->mId << " (" << x << ", " << y << ")";
                    EXPECT_LT(distance, viewer.getMaximumFar()) << floor->mId;
                }
            }
            EXPECT_LE(extent[0], r.mMinX) << floor->mId;
            EXPECT_GE(extent[1], r.mMaxX) << floor->mId;
            EXPECT_LE(extent[2], r.mMinY) << floor->mId;
            EXPECT_GE(extent[3], r.mMaxY) << floor->mId;
        }
        // The camera's ground point too: the first-person camera keeps within the extent.
        EXPECT_LE(extent[0], position[0]);
        EXPECT_GE(extent[1], position[0]);
        EXPECT_LE(extent[2], position[1]);
        EXPECT_GE(extent[3], position[1]);
        double minX = position[0], maxX = position[0], minY = position[1], maxY = position[1];
        for (const QxVenueDescription::Floor* floor : venue.getFloors()) {
            minX = std::min(minX, floor->mOutline.mMinX);
            maxX = std::max(maxX, floor->mOutline.mMaxX);
            minY = std::min(minY, floor->mOutline.mMinY);
            maxY = std::max(maxY, floor->mOutline.mMaxY);
        }
        const double slack = std::max(4.0, 0.05 * std::max(maxX - minX, maxY - minY));
        EXPECT_GE(extent[0], minX - slack);
        EXPECT_LE(extent[1], maxX + slack);
        EXPECT_GE(extent[2], minY - slack);
        EXPECT_LE(extent[3], maxY + slack);

        const float* clear = viewer.getRenderer()->getClearColor();
        const uint32_t rgba = uint32_t(std::stoul(QxVenueBundleWriter::mscClearColour, nullptr, 16));
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(clear[i], float((rgba >> (24 - 8 * i)) & 0xff) / 255.0f, 1e-6f) << "channel " << i;
    }
}

namespace {

// What the map reads of a database, whatever the venue: the file is sound, every table is there and listed
// at the version of its layout, the columns are where the readers look for them (by name, and by position
// for the two tables read by position), and the joins the map runs find a floor for every label box and
// image, a floor for every place, and ranges for every floor.
void expectReadableMapDatabase(const std::string& path)
{
    SCOPED_TRACE(path);
    ASSERT_TRUE(fs::exists(path));
    MapDatabase db(path);
    EXPECT_EQ(db.value("PRAGMA quick_check"), "ok");

    const std::map<std::string, std::string> versions = {
        {"dataset", "1"},     {"datasets", "1"},  {"floors", "1"},     {"pois", "2"},
        {"points", "1"},      {"polygons", "1"},  {"viewpoints", "1"}, {"ranges", "1"},
        {"mapLabelBBs", "5"}, {"mapImages", "3"}, {"mapShapes", "1"},  {"categories", "1"}};
    std::map<std::string, std::string> listed;
    for (const MapDatabase::Row& row : db.query("SELECT tableName, version FROM tableVersions"))
        EXPECT_TRUE(listed.emplace(row[0], row[1]).second) << row[0] << " is listed twice";
    EXPECT_EQ(listed, versions);
    std::set<std::string> tables;
    for (const MapDatabase::Row& row : db.query("SELECT name FROM sqlite_master WHERE type = 'table'"))
        tables.insert(row[0]);
    std::set<std::string> expectedTables = {"tableVersions"};
    for (const auto& [table, version] : versions)
        if (table != "dataset") // the dataset reader's key for the table "datasets"
            expectedTables.insert(table);
    // The routing tables are read by column name, whatever their version, so they are not listed.
    const char* const routingTables[] = {"routingNodes",
                                         "routingNodeAttributes",
                                         "routingEdges",
                                         "routingEdgeAttributes",
                                         "routingEdgeModalities",
                                         "attributes",
                                         "modalities",
                                         "poiRoutingNodes"};
    expectedTables.insert(std::begin(routingTables), std::end(routingTables));
    EXPECT_EQ(tables, expectedTables);

    // Positional tables list every column ("" for one that is not read); the others the columns read.
    struct Columns
    {
        const char* table;
        bool positional;
        std::vector<std::string> names;
    };
    const Columns columns[] = {
        {"viewpoints", true, {"ID", "poiID", "x", "y", "z", "pitchInDegrees", "", "headingInDegrees", "isForMap"}},
        {"mapShapes", true, {"ID", "poiID", "", "", "spatialReference"}},
        {"tableVersions", false, {"tableName", "version"}},
        {"datasets", false, {"ID", "name"}},
        {"floors", false, {"ID", "datasetID", "name", "zmin", "zmax"}},
        {"pois", false, {"poiID", "floorID", "type", "name", "url"}},
        {"categories", false, {"ID", "categoryID", "name", "imageName"}},
        {"points", false, {"ID", "poiID", "x", "y", "height", "headingInDegrees"}},
        {"polygons", false, {"ID", "poiID", "points", "isGeofence"}},
        {"ranges", false, {"floorID", "lod", "rangeMin", "rangeMax"}},
        {"mapLabelBBs",
         false,
         {"ID", "poiID", "floorID", "lod", "type", "centerX", "centerY", "altitude", "width", "height", "priority",
          "fontColor", "angleInDegrees"}},
        {"mapImages",
         false,
         {"ID", "poiID", "floorID", "lod", "type", "imageName", "centerX", "centerY", "altitude", "width",
          "height", "angleInDegrees"}},
        {"routingNodes", false, {"ID", "x", "y", "z", "floorID"}},
        {"routingNodeAttributes", false, {"routingNodeID", "attributeID"}},
        {"routingEdges", false, {"ID", "startNodeID", "endNodeID", "length"}},
        {"routingEdgeAttributes", false, {"edgeID", "attributeID"}},
        {"routingEdgeModalities", false, {"edgeID", "modalityID", "time"}},
        {"attributes", false, {"ID", "name"}},
        {"modalities", false, {"ID", "name"}},
        {"poiRoutingNodes", false, {"poiID", "routingNodeID"}},
    };
    for (const Columns& c : columns) {
        std::vector<std::string> actual;
        for (const MapDatabase::Row& row : db.query(std::string("PRAGMA table_info(") + c.table + ")"))
            actual.push_back(row[1]);
        if (c.positional) {
            ASSERT_EQ(actual.size(), c.names.size()) << c.table;
            for (size_t i = 0; i < actual.size(); ++i) {
                if (!c.names[i].empty()) {
                    EXPECT_EQ(actual[i], c.names[i]) << c.table << " column " << i;
                }
            }
            continue;
        }
        for (const std::string& name : c.names)
            EXPECT_NE(std::find(actual.begin(), actual.end(), name), actual.end()) << c.table << "." << name;
    }

    // Rooms' places (IDs "<floor id>.<n>"), and the others: one per floor named after it, one per building
    // and the limits.
    const long long floors = db.count("floors"), all = db.count("pois");
    const long long places = std::stoll(db.value("SELECT COUNT(*) FROM pois WHERE poiID LIKE '%.%'"));
    EXPECT_GT(floors, 0);
    EXPECT_GT(places, 0);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM pois, floors WHERE pois.poiID = floors.name AND pois.floorID = "
                       "floors.ID AND pois.type = 0"),
              std::to_string(floors))
        << "every floor is a place on itself";
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM pois, polygons WHERE pois.poiID = 'limits' AND polygons.poiID = "
                       "'limits' AND polygons.isGeofence = 0"),
              "1")
        << "the limits are a place, no geofence";
    EXPECT_GT(all, places + floors + 1) << "and every building is one";
    for (const char* table : {"points", "polygons"})
        EXPECT_EQ(db.count(table), all) << table << ": one per place";
    for (const char* table : {"viewpoints", "mapLabelBBs"})
        EXPECT_EQ(db.count(table), places) << table << ": one per room's place";
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM pois WHERE floorID NOT IN (SELECT ID FROM floors)"), "0");
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM pois WHERE type != 0 AND type NOT IN (SELECT ID FROM categories)"),
              "0")
        << "a place's type is its category";
    EXPECT_EQ(db.value("SELECT COUNT(DISTINCT poiID) FROM mapShapes"), std::to_string(places))
        << "every room's place has a shape";
    const std::string name = db.value("SELECT name FROM datasets");
    EXPECT_EQ(db.query("SELECT * FROM datasets JOIN floors ON datasets.ID=floors.datasetID WHERE datasets.name=?;",
                       {name})
                  .size(),
              size_t(floors));
    for (const MapDatabase::Row& floor : db.query("SELECT ID FROM floors;")) {
        const auto ranges =
            db.query("SELECT rangeMin,rangeMax FROM ranges WHERE floorID=? ORDER BY lod ASC;", {floor[0]});
        EXPECT_EQ(ranges.size(), QxVenueDatabaseWriter::mscLabelLevels) << "floor " << floor[0];
    }
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM mapLabelBBs l WHERE NOT EXISTS (SELECT * FROM ranges r "
                       "WHERE r.floorID = l.floorID AND r.lod = l.lod)"),
              "0")
        << "every label box has the range of its level of detail";
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM mapImages i WHERE NOT EXISTS (SELECT * FROM ranges r "
                       "WHERE r.floorID = i.floorID AND r.lod = i.lod)"),
              "0")
        << "every image has the range of its level of detail";
    EXPECT_EQ(
        db.query("SELECT *,floors.name AS floorName FROM mapImages LEFT JOIN pois ON pois.poiID = "
                 "mapImages.poiID LEFT JOIN floors ON floors.ID = pois.floorID WHERE pois.poiID NOT NULL AND "
                 "floors.ID NOT NULL;")
            .size(),
        size_t(db.count("mapImages")));
    EXPECT_EQ(
        db.value("SELECT COUNT(*) FROM (SELECT mapLabelBBS.*, floors.ID AS floorID, floors.name AS floorName "
                 "FROM mapLabelBBs LEFT JOIN pois ON mapLabelBBs.poiID = pois.poiID LEFT JOIN floors ON "
                 "pois.floorID = floors.ID WHERE pois.poiID NOT NULL AND floorName NOT NULL AND "
                 "mapLabelBBs.floorID = floors.ID AND priority = 1)"),
        std::to_string(places))
        << "every place has a label box of priority 1 on its own floor";
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM viewpoints, floors, pois WHERE pois.poiID = viewpoints.poiID AND "
                       "pois.floorID = floors.ID AND isForMap = 1"),
              std::to_string(places));
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM polygons, pois WHERE polygons.isGeofence=1 AND "
                       "pois.poiId = polygons.poiId"),
              std::to_string(all - 1))
        << "every place but the limits has a geofence";
}

// The corners of a polygon's point list, "x y" pairs separated by ",".
std::vector<std::pair<double, double>> cornersOf(const std::string& points)
{
    std::vector<std::pair<double, double>> corners;
    std::istringstream list(points);
    for (std::string point; std::getline(list, point, ',');) {
        std::istringstream xy(point);
        double x = 0, y = 0;
        xy >> x >> y;
        corners.emplace_back(x, y);
    }
    return corners;
}

} // namespace

TEST_F(SampleBundle, TheConfigurationNamesTheMapDatabaseWhichTheMapCanRead)
{
    QxXmlDocument config(readFile(fs::path(kBundle) / QxVenueBundleWriter::mscConfigFile));
    ASSERT_TRUE(config.isValid());
    std::string resource;
    config.getString("/qxconfig/resources/databases/database/@resource", resource, "");
    ASSERT_FALSE(resource.empty());
    EXPECT_EQ(resource.find('/'), std::string::npos) << "a file of the bundle itself";
    expectReadableMapDatabase(kBundle + "/" + resource);
}

// Each room of the description is a place of its floor, named like the room, with the room's outline,
// centre and label, and shapes that name exactly the visuals drawing it in the floor's layer archive.
TEST_F(OfficeBundle, EveryRoomIsAPlaceWithItsOutlineLabelAndTheShapesThatDrawIt)
{
    const json venue = officeVenue();
    MapDatabase db(kOffice + "/" + QxVenueBundleWriter::mscDatabaseFile);
    EXPECT_EQ(db.value("SELECT name FROM datasets"), venue["name"]);

    QxXmlDocument config(readFile(fs::path(kOffice) / QxVenueBundleWriter::mscConfigFile));
    std::vector<std::string> layers;
    for (QxXmlNode layer = config.select("/qxconfig/datasets/dataset/layer"); layer.hasNext();) {
        layer.next();
        layers.emplace_back();
        layer.getString("@name", layers.back(), "");
    }
    std::vector<std::string> floorNames;
    for (const MapDatabase::Row& row : db.query("SELECT name FROM floors ORDER BY ID"))
        floorNames.push_back(row[0]);
    EXPECT_EQ(floorNames, layers);

    // By spatial reference: the place, its name and its floor's name.
    std::map<std::string, MapDatabase::Row> shapes;
    for (const MapDatabase::Row& row :
         db.query("SELECT m.spatialReference, p.poiID, p.name, f.name FROM mapShapes m JOIN pois p ON p.poiID = "
                  "m.poiID JOIN floors f ON f.ID = p.floorID"))
        EXPECT_TRUE(shapes.emplace(row[0], MapDatabase::Row(row.begin() + 1, row.end())).second) << row[0];

    size_t rooms = 0, runs = 0;
    std::set<std::string> shaped;
    for (const json& building : venue["buildings"]) {
        for (const json& floor : building["floors"]) {
            const std::string floorId = floor["id"];
            const double elevation = floor.value("elevation", 0.0);
            const auto band = db.query("SELECT zmin, zmax FROM floors WHERE name = ?", {floorId});
            ASSERT_EQ(band.size(), 1u) << floorId;
            EXPECT_LT(std::stod(band[0][0]), elevation) << floorId;
            EXPECT_GT(std::stod(band[0][1]), elevation + 2.0) << floorId << ": a person stands within the band";

            for (size_t r = 0; r < floor["rooms"].size(); ++r, ++rooms) {
                const json& room = floor["rooms"][r];
                const std::string id = floorId + "." + std::to_string(r + 1);
                const std::string what = id + " " + room["name"].get<std::string>();
                const auto place = db.query("SELECT p.name, f.name FROM pois p JOIN floors f ON f.ID = p.floorID "
                                            "WHERE p.poiID = ?",
                                            {id});
                ASSERT_EQ(place.size(), 1u) << what;
                EXPECT_EQ(place[0], (MapDatabase::Row{room["name"], floorId})) << what;

                const std::array<double, 4> rect = room["rect"];
                const std::vector<std::pair<double, double>> corners = {
                    {rect[0], rect[1]}, {rect[2], rect[1]}, {rect[2], rect[3]}, {rect[0], rect[3]}};
                EXPECT_EQ(cornersOf(db.value("SELECT points FROM polygons WHERE poiID = ?", {id})), corners)
                    << what;
                const double centreX = 0.5 * (rect[0] + rect[2]), centreY = 0.5 * (rect[1] + rect[3]);
                const auto point = db.query("SELECT x, y, height FROM points WHERE poiID = ?", {id});
                ASSERT_EQ(point.size(), 1u) << what;
                EXPECT_DOUBLE_EQ(std::stod(point[0][0]), centreX) << what;
                EXPECT_DOUBLE_EQ(std::stod(point[0][1]), centreY) << what;
                EXPECT_NEAR(std::stod(point[0][2]), elevation, 0.1) << what;
                const auto label = db.query("SELECT centerX, centerY, width, height, angleInDegrees, fontColor "
                                            "FROM mapLabelBBs WHERE poiID = ?",
                                            {id});
                ASSERT_EQ(label.size(), 1u) << what;
                EXPECT_DOUBLE_EQ(std::stod(label[0][0]), centreX) << what;
                EXPECT_DOUBLE_EQ(std::stod(label[0][1]), centreY) << what;
                // Along the longer side, within the room.
                const double width = rect[2] - rect[0], depth = rect[3] - rect[1];
                EXPECT_LE(std::stod(label[0][2]), std::max(width, depth)) << what;
                EXPECT_LE(std::stod(label[0][3]), std::min(width, depth)) << what;
                EXPECT_GE(std::stod(label[0][2]), std::stod(label[0][3])) << what;
                // The label's heading: a tall room's name reads upwards in the start view, which looks north.
                EXPECT_EQ(std::stod(label[0][4]), depth > width ? -90.0 : 0.0) << what;
                // Legible: the text (RGBA, red in the high byte) far from the room in brightness.
                const uint32_t text = uint32_t(std::stoll(label[0][5]));
                const uint32_t colour =
                    uint32_t(std::stoul(room["color"].get<std::string>().substr(1, 6), nullptr, 16));
                auto brightness = [](uint32_t rgb) {
                    return 0.299 * (rgb >> 16 & 0xff) + 0.587 * (rgb >> 8 & 0xff) + 0.114 * (rgb & 0xff);
                };
                EXPECT_GT(std::abs(brightness(text >> 8) - brightness(colour)), 100.0) << what;
                EXPECT_EQ(text & 0xff, 0xffu) << what << ": opaque";

                const auto image = db.query("SELECT imageName FROM mapImages WHERE poiID = ?", {id});
                if (!room.contains("icon")) {
                    EXPECT_TRUE(image.empty()) << what;
                    continue;
                }
                ASSERT_EQ(image.size(), 1u) << what;
                EXPECT_EQ(image[0][0], room["icon"]) << what;
            }

            // Every room's run of triangles in every tile is a shape of its place, named by its batch and
            // its positions there, and draws within the room; the slab is none.
            ArchiveFile file(mManager, fs::path(kOffice) / (floorId + ".bin"));
            const QxVenueTileBuilder& builder = *described(QX_OFFICE_VENUE).mBuilder;
            for (unsigned part = 0; part < file.mOffsets.size(); ++part) {
                if (file.range(part).empty())
                    continue;
                QxRefPtr<QxObject> content = file.load(part);
                auto* node = dynamic_cast<QxNode*>(content.get());
                ASSERT_NE(node, nullptr);
                const QxVenueDescription::Rect tile = builder.getTileRect(part);
                const double tileX = 0.5 * (tile.mMinX + tile.mMaxX), tileY = 0.5 * (tile.mMinY + tile.mMaxY);
                const std::string prefix = floorId + "/" + std::to_string(part) + "/";
                for (const TileRoom& room : tileRooms(QX_OFFICE_VENUE, floorId, part, *node)) {
                    const std::string reference = prefix + std::to_string(room.mShape.mElement) + "/" +
                                                  std::to_string(room.mShape.mFirstIndex) + "-" +
                                                  std::to_string(room.mShape.mLastIndex);
                    if (room.mName == "slab") {
                        EXPECT_EQ(shapes.count(reference), 0u) << reference;
                        continue;
                    }
                    ++runs;
                    ASSERT_EQ(shapes.count(reference), 1u) << reference;
                    EXPECT_EQ(shapes[reference][1], room.mName) << reference;
                    EXPECT_EQ(shapes[reference][2], floorId) << reference;
                    shaped.insert(shapes[reference][0]);
                    const std::array<double, 4> rect = floor["rooms"][room.mShape.mRoom]["rect"];
                    const Extent e = extentOf(room);
                    EXPECT_GE(e.minX + tileX, rect[0] - 1e-3) << reference;
                    EXPECT_GE(e.minY + tileY, rect[1] - 1e-3) << reference;
                    EXPECT_LE(e.maxX + tileX, rect[2] + 1e-3) << reference;
                    EXPECT_LE(e.maxY + tileY, rect[3] + 1e-3) << reference;
                }
            }
        }
    }
    // And a place for each of the three floors, the building and the limits.
    EXPECT_EQ(db.count("pois"), (long long)rooms + 3 + 1 + 1);
    EXPECT_EQ(shapes.size(), runs) << "no shape names a run of triangles that does not exist";
    EXPECT_EQ(shaped.size(), rooms);

    // The icons are the bundle's image files, whole.
    for (const MapDatabase::Row& row : db.query("SELECT DISTINCT imageName FROM mapImages")) {
        const fs::path image = fs::path(kOffice) / QxVenueBundleWriter::mscImageFolder / (row[0] + ".png");
        EXPECT_EQ(readFile(image), readFile(fs::path(QX_OFFICE_VENUE).parent_path() / "icons" / (row[0] + ".png")))
            << image;
    }
}

TEST(VenueDatabaseWriter, ReplacesAnEarlierFileWholeAndReportsAFolderItCannotWriteIn)
{
    TempDir dir;
    QxVenueDescription venue;
    std::string error;
    ASSERT_TRUE(venue.load(QX_OFFICE_VENUE, error)) << error;
    const std::string earlier = dir.write("map.db", "not a database, and longer than nothing at all");
    ASSERT_TRUE(QxVenueDatabaseWriter::write(venue, earlier, error)) << error;
    expectReadableMapDatabase(earlier);
    // Written again over a database, it holds each row once.
    ASSERT_TRUE(QxVenueDatabaseWriter::write(venue, earlier, error)) << error;
    // Sixteen rooms' places, three floors', the building's and the limits.
    EXPECT_EQ(MapDatabase(earlier).count("pois"), 21);
    EXPECT_FALSE(fs::exists(earlier + ".partial"));

    error.clear();
    EXPECT_FALSE(QxVenueDatabaseWriter::write(venue, dir.file("none/map.db"), error));
    EXPECT_NE(error.find("none/map.db"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir.file("none")));
}

// The generated venue's size follows its parameters, and its database is one the map reads: one floor per
// layer, one place per room, every room on its floor and apart from the others.
TEST(VenueGenerator, TheParametersGiveTheCountsOfFloorsPlacesAndShapes)
{
    struct Case
    {
        QxVenueGenerator::Parameters parameters;
        unsigned tileDepth;
    };
    const Case cases[] = {
        {{1, 1, 5}, 0},     // one cell of 14 m and its border: a root of 32 m
        {{3, 40, 9}, 2},    // 7 x 6 cells: 98 m, a root of 128 m
        {{10, 1000, 1}, 4}, // a big shopping centre: 32 x 32 cells, a root of 512 m
        // The benchmark's 20 buildings of 15 floors, small: 5 x 4 buildings of 36 m, 30 m apart, 300 m wide.
        {{15, 4, 1, 20}, 4},
    };
    for (const Case& c : cases) {
        const QxVenueGenerator::Parameters& p = c.parameters;
        SCOPED_TRACE(std::to_string(p.mFloors) + " floors x " + std::to_string(p.mRoomsPerFloor) + " rooms");
        QxVenueDescription venue;
        std::string error;
        ASSERT_TRUE(QxVenueGenerator::generate(p, venue, error)) << error;
        EXPECT_EQ(venue.mTileDepth, c.tileDepth);
        const long long floors = (long long)p.mFloors * p.mBuildings;
        ASSERT_EQ(venue.mBuildings.size(), p.mBuildings);
        ASSERT_EQ((long long)venue.getFloors().size(), floors);
        // Buildings stand apart, and each connector stays inside its building.
        for (size_t a = 0; a < venue.mBuildings.size(); ++a)
            for (size_t b = a + 1; b < venue.mBuildings.size(); ++b) {
                const auto& one = venue.mBuildings[a].mOutline;
                const auto& two = venue.mBuildings[b].mOutline;
                EXPECT_FALSE(one.mMinX < two.mMaxX && two.mMinX < one.mMaxX && one.mMinY < two.mMaxY &&
                             two.mMinY < one.mMaxY)
                    << venue.mBuildings[a].mId << " overlaps " << venue.mBuildings[b].mId;
            }
        for (const QxVenueDescription::Connector& connector : venue.mConnectors)
            for (const QxVenueDescription::Stop& stop : connector.mStops)
                EXPECT_EQ(stop.mFloor / p.mFloors, connector.mStops[0].mFloor / p.mFloors);
        size_t icons = 0;
        for (const QxVenueDescription::Floor* floor : venue.getFloors()) {
            ASSERT_EQ(floor->mRooms.size(), p.mRoomsPerFloor);
            // Sorted by their west side, a room only needs comparing with those that start before it ends.
            std::vector<QxVenueDescription::Rect> rects;
            for (const QxVenueDescription::Room& room : floor->mRooms) {
                rects.push_back(room.mRect);
                icons += venue.getRoomIcon(room) >= 0 ? 1 : 0;
                EXPECT_TRUE(room.mRect.mMinX >= floor->mOutline.mMinX &&
                            room.mRect.mMaxX <= floor->mOutline.mMaxX &&
                            room.mRect.mMinY >= floor->mOutline.mMinY && room.mRect.mMaxY <= floor->mOutline.mMaxY)
                    << room.mName;
            }
            std::sort(rects.begin(), rects.end(), [](const auto& a, const auto& b) { return a.mMinX < b.mMinX; });
            for (size_t i = 0; i < rects.size(); ++i) {
                for (size_t j = i + 1; j < rects.size() && rects[j].mMinX < rects[i].mMaxX; ++j) {
                    EXPECT_FALSE(rects[j].mMinY < rects[i].mMaxY && rects[i].mMinY < rects[j].mMaxY)
                        << floor->mId << ": two rooms overlap";
                }
            }
        }

        TempDir dir;
        const std::string path = dir.file("map.db");
        ASSERT_TRUE(QxVenueDatabaseWriter::write(venue, path, error)) << error;
        expectReadableMapDatabase(path);
        MapDatabase db(path);
        const long long rooms = floors * p.mRoomsPerFloor;
        EXPECT_EQ(db.count("floors"), floors);
        // And a place for each floor, each building and the limits.
        EXPECT_EQ(db.count("pois"), rooms + floors + p.mBuildings + 1);
        EXPECT_EQ(db.count("mapImages"), (long long)icons);
        // Every room is drawn at least once per level of the tiles.
        EXPECT_GE(db.count("mapShapes"), rooms * (c.tileDepth + 1));
        EXPECT_EQ(db.value("SELECT COUNT(DISTINCT name) FROM floors"), std::to_string(floors));
    }
}

// A benchmark or a scale test makes its venue at the start of a run: the big one takes seconds, and the
// same seed makes the same bundle, byte for byte, while another seed makes another.
TEST(VenueGenerator, TheSameSeedGivesTheSameBundleQuickly)
{
    TempDir dir;
    // The process's processor time, not the wall clock: tests run side by side, and time taken from this
    // one by the others says nothing of the generator.
    const auto cpuSeconds = [] {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    };
    const double start = cpuSeconds();
    QxVenueDescription venue;
    std::string error;
    ASSERT_TRUE(QxVenueGenerator::generate({10, 1000, 1}, venue, error)) << error;
    ASSERT_TRUE(QxVenueDatabaseWriter::write(venue, dir.file("big.db"), error)) << error;
    const double seconds = cpuSeconds() - start;
    // Under the sanitizers of the test build: about 15 s on a quiet machine, up to 35 s while other builds and
    // tests share its cores (the sanitizers' memory traffic slows with the shared caches, even counted as
    // processor time). The bound catches a generator that grows out of proportion, not a busy machine; an
    // optimised build takes a fraction of it.
    EXPECT_LT(seconds, 60.0);
    // Its routing graph is the routing benchmark's: over 100,000 nodes, its floors joined by connectors.
    MapDatabase big(dir.file("big.db"));
    EXPECT_GE(big.count("routingNodes"), 100000);
    EXPECT_EQ(big.value("SELECT COUNT(DISTINCT floorID) FROM routingNodes"), "10");
    EXPECT_EQ(big.value("SELECT COUNT(DISTINCT a.name) FROM routingEdgeAttributes e JOIN attributes a ON "
                        "a.ID = e.attributeID"),
              "3");

    for (const char* out : {"a", "b"})
        ASSERT_EQ(runBuilder(std::string("--generate 2 60 7 ") + dir.file(out), dir).status, 0);
    ASSERT_EQ(runBuilder(std::string("--generate 2 60 8 ") + dir.file("c"), dir).status, 0);
    const auto first = filesOf(dir.file("a"));
    // Two layer archives, the map database, the configuration, the descriptor, the labels' font, the four
    // files of the SDK (no second language) and the icon of each category that a place shows; no texture library,
    // and no site, so no building models.
    const std::string icons =
        MapDatabase(dir.file("a/map.db")).value("SELECT COUNT(DISTINCT imageName) FROM mapImages");
    EXPECT_EQ(first.size(), 10u + std::stoul(icons));
    EXPECT_GE(std::stoul(icons), 5u) << "shops of several trades, places to eat and services";
    EXPECT_TRUE(first == filesOf(dir.file("b")));
    const auto other = filesOf(dir.file("c"));
    EXPECT_NE(first.at("map.db"), other.at("map.db"));
    EXPECT_NE(first.at("L00.bin"), other.at("L00.bin"));
    expectReadableMapDatabase(dir.file("c/map.db"));
}

// Labels need a font: the sample bundle carries the default one in its fonts folder, and a viewer set up
// from it loads it.
TEST_F(SampleBundle, CarriesTheLabelsDefaultFont)
{
    REQUIRE_LABEL_FONT("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    QxEngine::QxViewer viewer;
    ASSERT_EQ(viewer.setupFromConfiguration(kBundle + "/" + QxVenueBundleWriter::mscConfigFile, 0, ""), 0);
    QxTextLabelManager* labels = viewer.getTextLabelManager();
    ASSERT_NE(labels, nullptr);
    EXPECT_TRUE(labels->isFontLoaded());
    EXPECT_EQ(labels->getFontName(), "DejaVuSans.ttf");
}

// The sample's centre is a small shopping centre: on each of its three floors above ground, places in
// categories, among them toilets, a lift and stairs; every place whose category has an icon shows it, from an
// image file of the bundle that the engine reads; shops are raised blocks whose feet are darker than their tops,
// and the map's shapes name them.
TEST_F(SampleBundle, TheShoppingCentreHasPlacesInCategoriesWithIconsAndRaisedShops)
{
    MapDatabase db(kBundle + "/" + QxVenueBundleWriter::mscDatabaseFile);
    const std::vector<MapDatabase::Row> floors =
        db.query("SELECT ID, name FROM floors WHERE name IN ('main-0', 'main-1', 'main-2') ORDER BY ID");
    ASSERT_EQ(floors.size(), 3u);
    std::set<std::string> everywhere;
    for (const MapDatabase::Row& floor : floors) {
        std::set<std::string> categories;
        for (const MapDatabase::Row& row : db.query("SELECT c.categoryID FROM pois p JOIN categories c ON c.ID = "
                                                    "p.type WHERE p.floorID = ?",
                                                    {floor[0]}))
            categories.insert(row[0]);
        for (const char* needed : {"toilets", "lift", "stairs"})
            EXPECT_EQ(categories.count(needed), 1u) << floor[1] << " has no " << needed;
        EXPECT_GE(categories.size(), 8u) << floor[1];
        everywhere.insert(categories.begin(), categories.end());
        EXPECT_EQ(
            db.value("SELECT COUNT(*) FROM pois WHERE floorID = ? AND poiID LIKE '%.%' AND type = 0", {floor[0]}),
            "0")
            << floor[1] << ": every room's place is in a category";
        // The toilets are unnamed in the description, and so in the map.
        EXPECT_EQ(db.value("SELECT GROUP_CONCAT(c.categoryID) FROM pois p JOIN categories c ON c.ID = p.type "
                           "WHERE p.floorID = ? AND p.name = ''",
                           {floor[0]}),
                  "toilets")
            << floor[1] << ": every other place is named";
    }
    for (const char* needed : {"cafe", "restaurant", "fashion", "electronics", "pharmacy"})
        EXPECT_EQ(everywhere.count(needed), 1u) << needed;

    EXPECT_EQ(db.value("SELECT COUNT(*) FROM pois p JOIN categories c ON c.ID = p.type WHERE c.imageName != '' "
                       "AND NOT EXISTS (SELECT * FROM mapImages i WHERE i.poiID = p.poiID AND i.imageName = "
                       "c.imageName)"),
              "0")
        << "a place of a category with an icon shows it";
    QxPngImageReader reader;
    const std::vector<MapDatabase::Row> images = db.query("SELECT DISTINCT imageName FROM mapImages");
    EXPECT_GE(images.size(), 20u);
    for (const MapDatabase::Row& row : images) {
        const std::string bytes =
            readFile(fs::path(kBundle) / QxVenueBundleWriter::mscImageFolder / (row[0] + ".png"));
        QxRefPtr<QxEngine::QxImage> image = reader.read(ImageFiles::bufferOf(bytes).get());
        ASSERT_TRUE(image) << row[0];
        EXPECT_EQ(image->getWidth(), int(QxMapSymbols::mscIconSize)) << row[0];
    }

    // The ground floor's whole-floor tile: each shape is its place's run of triangles in the tile's mesh;
    // the shops stand 0.8 m.
    ArchiveFile file(mManager, fs::path(kBundle) / "main-0.bin");
    QxRefPtr<QxObject> content = file.load(0);
    auto* node = dynamic_cast<QxNode*>(content.get());
    ASSERT_NE(node, nullptr);
    std::map<std::string, const TileRoom*> byReference;
    const std::vector<TileRoom> rooms = tileRooms(QX_SAMPLE_VENUE, "main-0", 0, *node);
    for (const TileRoom& room : rooms)
        byReference["main-0/0/" + std::to_string(room.mShape.mElement) + "/" +
                    std::to_string(room.mShape.mFirstIndex) + "-" + std::to_string(room.mShape.mLastIndex)] =
            &room;
    size_t raised = 0;
    for (const MapDatabase::Row& row :
         db.query("SELECT m.spatialReference, p.name, c.categoryID FROM mapShapes m JOIN pois p ON p.poiID = "
                  "m.poiID JOIN categories c ON c.ID = p.type WHERE m.spatialReference LIKE 'main-0/0/%'")) {
        ASSERT_EQ(byReference.count(row[0]), 1u) << row[0] << ": no run of the tile's mesh";
        const TileRoom& room = *byReference[row[0]];
        EXPECT_EQ(room.mName, row[1]) << row[0];
        ASSERT_EQ(room.mColours.size(), room.mPositions.size()) << row[0];
        float top = 0.0f;
        int footBrightness = -1, topBrightness = -1;
        for (size_t i = 0; i < room.mPositions.size(); ++i) {
            const std::array<float, 3>& p = room.mPositions[i];
            const std::array<unsigned char, 4>& c = room.mColours[i];
            const int brightness = c[0] + c[1] + c[2];
            top = std::max(top, p[2]);
            (p[2] == 0.0f ? footBrightness : topBrightness) = brightness;
        }
        if (row[2] == "toilets" || row[2] == "lift" || row[2] == "stairs") {
            EXPECT_FLOAT_EQ(top, QxVenueTileBuilder::mscRoomHeight) << row[1] << ": flat";
            continue;
        }
        ++raised;
        EXPECT_GE(top, 0.4f) << row[1];
        EXPECT_GE(footBrightness, 0) << row[1] << ": walls down to the slab";
        EXPECT_LT(footBrightness, topBrightness) << row[1] << ": a darker foot";
    }
    EXPECT_GE(raised, 10u);
}

namespace {

// A venue as an indoor-mapping tool exports it once written in the description's format: longitude and
// latitude with rings closed by their first point, corners a little off square, every room with its own
// walls (thin polygons along its sides, overlapping at the corners) and a door through one of them, seven
// floors of a few hundred polygons around a courtyard.
json handDrawnVenue(unsigned floors, unsigned roomsPerSide)
{
    const double latitude = 47.3769, longitude = 8.5417;
    // Metres to degrees near the anchor, as near as a tool's export would be.
    const double metreLatitude = 1.0 / 111200.0,
                 metreLongitude = 1.0 / (111200.0 * std::cos(latitude * M_PI / 180));
    uint32_t state = 12345;
    auto jitter = [&state](double amount) {
        state = state * 1664525u + 1013904223u;
        return amount * (double(state >> 8) / double(1u << 24) - 0.5);
    };
    auto ring = [&](std::vector<std::pair<double, double>> metres) {
        json points = json::array();
        metres.push_back(metres.front());
        for (const auto& [x, y] : metres)
            points.push_back({longitude + x * metreLongitude, latitude + y * metreLatitude});
        return points;
    };
    const double room = 8.0, wall = 0.15, span = roomsPerSide * room;
    json venue = {{"name", "Hand-drawn Centre"},
                  {"anchor", {{"latitude", latitude}, {"longitude", longitude}}},
                  {"coordinates", "wgs84"},
                  {"categories", json::array({{{"id", "fashion"}, {"color", "#d6a5c9"}}, {{"id", "cafe"}}})}};
    json levels = json::array();
    for (unsigned f = 0; f < floors; ++f) {
        json areas = json::array();
        // A ring of rooms around the courtyard, each side `roomsPerSide` rooms long, two rooms deep.
        for (unsigned side = 0; side < 4; ++side) {
            for (unsigned i = 0; i < roomsPerSide; ++i) {
                for (unsigned depth = 0; depth < 2; ++depth) {
                    // Along the side from its start, inward from the outer edge.
                    const double a = -0.5 * span + i * room, b = a + room;
                    const double outer = 0.5 * span - depth * room, inner = outer - room;
                    auto place = [&](double u, double v) -> std::pair<double, double> {
                        switch (side) {
                        case 0:
                            return {u, -v};
                        case 1:
                            return {v, u};
                        case 2:
                            return {-u, v};
                        default:
                            return {-v, -u};
                        }
                    };
                    std::vector<std::pair<double, double>> corners = {place(a, outer), place(b, outer),
                                                                      place(b, inner), place(a, inner)};
                    for (auto& [x, y] : corners) {
                        x += jitter(0.05);
                        y += jitter(0.05);
                    }
                    json area = {{"polygon", json::array({ring(corners)})}, {"height", 0.3}};
                    if ((i + depth) % 3 == 0)
                        area["category"] = (i % 2) ? "cafe" : "fashion";
                    if ((i + side) % 4 != 0)
                        area["name"] = "Unit " + std::to_string(f) + "-" + std::to_string(side) + "-" +
                                       std::to_string(i) + "-" + std::to_string(depth);
                    areas.push_back(area);
                    // Its walls, then a door through the inner one.
                    for (int k = 0; k < 4; ++k) {
                        const auto& p = corners[size_t(k)];
                        const auto& q = corners[size_t((k + 1) % 4)];
                        const double dx = q.first - p.first, dy = q.second - p.second;
                        const double length = std::hypot(dx, dy);
                        const double nx = -dy / length * wall, ny = dx / length * wall;
                        areas.push_back({{"kind", "wall"},
                                         {"polygon", json::array({ring({{p.first - nx, p.second - ny},
                                                                        {q.first - nx, q.second - ny},
                                                                        {q.first + nx, q.second + ny},
                                                                        {p.first + nx, p.second + ny}})})}});
                    }
                    const auto& p = corners[2];
                    const auto& q = corners[3];
                    const double mx = 0.5 * (p.first + q.first), my = 0.5 * (p.second + q.second);
                    areas.push_back({{"kind", "door"},
                                     {"polygon", json::array({ring({{mx - 0.6, my - 0.6},
                                                                    {mx + 0.6, my - 0.6},
                                                                    {mx + 0.6, my + 0.6},
                                                                    {mx - 0.6, my + 0.6}})})}});
                }
            }
        }
        areas.push_back(
            {{"kind", "stairs"}, {"polygon", json::array({ring({{-2, -2}, {2, -2}, {2, 2}, {-2, 2}})})}});
        const double half = 0.5 * span + 1.0, yard = 0.5 * span - 2.0 * room - 1.0;
        levels.push_back(
            {{"id", "L" + std::to_string(f)},
             {"elevation", 4.0 * f},
             {"color", "#e4e1da"},
             {"outline", json::array({ring({{-half, -half}, {half, -half}, {half, half}, {-half, half}}),
                                      ring({{-yard, -yard}, {-yard, yard}, {yard, yard}, {yard, -yard}})})},
             {"areas", areas}});
    }
    venue["buildings"] = json::array({{{"id", "centre"}, {"floors", levels}}});
    return venue;
}

} // namespace

// Such a venue builds as it is: every room and the stairs of every floor are places with shapes, walls are
// drawn but are no places, and the viewer loads the dataset the builder wrote.
TEST(VenueBuilder, AHandDrawnVenueOfSevenFloorsBuildsWithoutEdits)
{
    const unsigned floors = 7, roomsPerSide = 5;
    const json description = handDrawnVenue(floors, roomsPerSide);
    size_t polygons = 0;
    for (const json& floor : description["buildings"][0]["floors"])
        polygons += floor["areas"].size();
    EXPECT_GE(polygons / floors, 200u) << "a few hundred polygons per floor";

    TempDir dir;
    QxVenueDescription venue;
    std::string error;
    ASSERT_TRUE(venue.parse(description.dump(), "centre.json", dir.file(""), error)) << error;
    ASSERT_TRUE(QxVenueBundleWriter::write(venue, dir.file("bundle/config"), error)) << error;
    const std::string path = dir.file("bundle/config/map.db");
    expectReadableMapDatabase(path);
    MapDatabase db(path);
    const long long rooms = floors * (4 * roomsPerSide * 2 + 1);
    // And a place for each floor, the building and the limits.
    EXPECT_EQ(db.count("pois"), rooms + floors + 2);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM mapShapes WHERE name = 'Wall' OR name = 'Door'"), "0");
    EXPECT_EQ(db.value("SELECT COUNT(DISTINCT imageName) FROM mapImages"), "2");

    QxEngine::QxViewer viewer(QxEngine::QxViewer::eRendererNoHead, nullptr);
    ASSERT_EQ(viewer.setupFromConfiguration(dir.file("bundle/config/qx_config.xml"), 0, ""), 0);
    ASSERT_EQ(viewer.loadDataset(0), 0);
    EXPECT_TRUE(viewer.getLoadFailures().empty());
}

// The rooms share their tile's batch, and the shape references narrow it to each room's run of triangles: a
// picked triangle's reference ("<floor>/<tile>/<batch>/<triangle>") finds the place of the room that the
// triangle belongs to and nothing on the slab, and colouring a shape's range writes the vertices of its
// room and no other, the restore giving every colour back.
TEST_F(SampleBundle, APickedTriangleFindsItsRoomsPlaceAndAColouredShapeWritesOnlyItsRoom)
{
    QxSQLiteDatabase database;
    ASSERT_TRUE(database.open(kBundle + "/" + QxVenueBundleWriter::mscDatabaseFile, QxSQLiteDatabase::eReadOnly));
    QxPoiDAO pois(&database);
    const Described& sample = described(QX_SAMPLE_VENUE);
    const QxVenueDescription::Floor& floor = sample.floor("main-0");
    ArchiveFile file(mManager, fs::path(kBundle) / "main-0.bin");
    for (unsigned tile : {0u, QxQuadtreeLayout::getFirstTileIndex(1)}) {
        QxRefPtr<QxObject> content = file.load(tile);
        auto* node = dynamic_cast<QxNode*>(content.get());
        ASSERT_NE(node, nullptr) << tile;
        const std::vector<TileRoom> rooms = tileRooms(QX_SAMPLE_VENUE, "main-0", tile, *node);
        ASSERT_GT(rooms.size(), 2u) << tile;
        const std::string prefix = "main-0/" + std::to_string(tile) + "/";

        const std::vector<std::string> ids = QxVenueDatabaseWriter::makePlaceIds(floor);
        for (const TileRoom& room : rooms) {
            const bool place = room.mName != "slab" && floor.mRooms[room.mShape.mRoom].isPlace();
            const std::string expected = place ? ids[room.mShape.mRoom] : "";
            for (uint32_t t = room.mShape.mFirstIndex / 3; t <= room.mShape.mLastIndex / 3; ++t) {
                const std::string key = prefix + std::to_string(room.mShape.mElement) + "/" + std::to_string(t);
                QxPoiDAO::Poi poi;
                ASSERT_EQ(pois.getPoiForSpatialReference(key, poi), place) << key << " " << room.mName;
                EXPECT_EQ(poi.mPoiID, expected) << key << " " << room.mName;
            }
        }

        MapDatabase db(kBundle + "/" + QxVenueBundleWriter::mscDatabaseFile);
        size_t coloured = 0;
        for (const MapDatabase::Row& row :
             db.query("SELECT spatialReference FROM mapShapes WHERE spatialReference LIKE ?", {prefix + "%"})) {
            unsigned element = 0, first = 0, last = 0;
            ASSERT_EQ(std::sscanf(row[0].c_str() + prefix.size(), "%u/%u-%u", &element, &first, &last), 3)
                << row[0];
            const TileRoom* owner = nullptr;
            for (const TileRoom& room : rooms)
                if (room.mShape.mElement == element && room.mShape.mFirstIndex == first &&
                    room.mShape.mLastIndex == last)
                    owner = &room;
            ASSERT_NE(owner, nullptr) << row[0] << ": no room's run";
            QxRenderBatch& batch = *owner->mVisual->getModel()->getRenderBatches().at(0);
            QxVertexBuffer& vertices = *batch.getGeometry()->getVertexBuffer();
            const std::string before(reinterpret_cast<const char*>(vertices.getData()->getData()),
                                     vertices.getData()->getSize());
            QxMapModule::QxPlaceColorDescriptor magenta;
            magenta.mColor = {1.0f, 0.0f, 1.0f, 1.0f};
            magenta.mGroundColor = {0.5f, 0.0f, 0.5f, 1.0f};
            QxAppliedPlaceColor colour;
            colour.setColors(magenta);
            ASSERT_EQ(colour.apply(batch, int(first), int(last), 0.01f, true), &vertices) << row[0];
            const std::set<uint16_t> own(owner->mVertices.begin(), owner->mVertices.end());
            QxVertexCursor cursor(&vertices);
            for (int v = 0; v < vertices.getNbVertices(); ++v) {
                const size_t at = size_t(v) * size_t(cursor.mStride);
                const unsigned char* now = cursor.mColorPtr + at;
                const unsigned char* was = reinterpret_cast<const unsigned char*>(before.data()) +
                                           (cursor.mColorPtr - vertices.getData()->getData()) + at;
                if (own.count(uint16_t(v))) {
                    EXPECT_TRUE(now[0] == 255 || now[0] == 127) << row[0] << " vertex " << v << ": coloured";
                    EXPECT_EQ(now[1], 0) << row[0] << " vertex " << v;
                } else {
                    ASSERT_EQ(std::memcmp(now, was, 4), 0) << row[0] << " vertex " << v << " of another room";
                }
            }
            colour.restore(batch, int(first), int(last));
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(vertices.getData()->getData()),
                                  vertices.getData()->getSize()),
                      before)
                << row[0];
            ++coloured;
        }
        const size_t places = size_t(std::count_if(rooms.begin(), rooms.end(), [&](const TileRoom& room) {
            return room.mName != "slab" && floor.mRooms[room.mShape.mRoom].isPlace();
        }));
        EXPECT_EQ(coloured, places) << tile << ": a shape per place drawn";
    }
}

// The SDK's files of the bundle, from the description: a venue with a site has a global layer and its
// buildings' models, one without has neither; a venue with texts in another language has that language's
// folder, its accented texts in UTF-8; the parameters are the description's as written and the theme is of
// version 2.
TEST(VenueBuilder, TheResourcesFolderHoldsTheSdksFilesFromTheDescription)
{
    struct Case
    {
        const char* bundle;
        const char* venue;
        const char* globalLayer; // "" for none
        std::vector<std::string> languages;
        std::vector<std::string> buildingModels;
    };
    const Case cases[] = {
        {QX_SAMPLE_BUNDLE_DIR,
         QX_SAMPLE_VENUE,
         "site",
         {"default", "fr"},
         {"building-annex.bin", "building-main.bin"}},
        {QX_OFFICE_BUNDLE_DIR, QX_OFFICE_VENUE, "", {"default"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bundle);
        const fs::path resources = fs::path(c.bundle) / QxVenueBundleWriter::mscResourceFolder;
        const json description = json::parse(readFile(c.venue));
        const json layout = json::parse(readFile(resources / QxVenueBundleWriter::mscVenueLayoutFile));
        EXPECT_EQ(layout.value("layer", ""), c.globalLayer);
        EXPECT_EQ(layout["defaultBuilding"], description["buildings"][0]["id"]);
        // Every building and floor, each floor drawn by its own layer.
        ASSERT_EQ(layout["buildings"].size(), description["buildings"].size());
        std::set<std::string> ids;
        if (*c.globalLayer)
            ids.insert(c.globalLayer);
        for (size_t b = 0; b < description["buildings"].size(); ++b) {
            const json& building = description["buildings"][b];
            const json& written = layout["buildings"][building["id"].get<std::string>()];
            EXPECT_EQ(written["displayIndex"], b);
            ids.insert(building["id"].get<std::string>());
            for (const json& floor : building["floors"]) {
                const std::string id = floor["id"];
                ids.insert(id);
                EXPECT_EQ(written["floors"][id]["layer"], id);
                EXPECT_EQ(written["floors"][id]["connectedFloors"], floor.value("connectedFloors", json::array()));
            }
        }
        const json texts = json::parse(readFile(
            resources / "default" / QxVenueBundleWriter::mscLocalizedFile))["locale"]["default"]["venueLayout"];
        std::set<std::string> named;
        for (const auto& [id, entry] : texts.items()) {
            named.insert(id);
            EXPECT_TRUE(entry["name"].is_string() && entry["shortName"].is_string() &&
                        entry["description"].is_string())
                << id;
        }
        EXPECT_EQ(named, ids);

        // The place data agrees with the map database: every room's place (their ids hold a dot, floors' and
        // buildings' never do) with its name, the icon it shows and its category; every category.
        const json placeData = json::parse(
            readFile(resources / "default" / QxVenueBundleWriter::mscLocalizedFile))["locale"]["default"];
        const MapDatabase db((fs::path(c.bundle) / QxVenueBundleWriter::mscDatabaseFile).string());
        json places = json::object();
        for (const MapDatabase::Row& row :
             db.query("SELECT p.poiID, p.name, COALESCE((SELECT i.imageName FROM mapImages i WHERE i.poiID = "
                      "p.poiID), ''), COALESCE(c.categoryID, '') FROM pois p LEFT JOIN categories c ON c.ID = "
                      "p.type WHERE p.poiID LIKE '%.%'"))
            places[row[0]] = {{"name", row[1]},
                              {"icon", row[2]},
                              {"categories", row[3].empty() ? json::array() : json::array({row[3]})}};
        EXPECT_GE(places.size(), 10u);
        EXPECT_EQ(placeData["places"], places);
        json categories = json::object();
        for (const MapDatabase::Row& row : db.query("SELECT categoryID, name, imageName FROM categories"))
            categories[row[0]] = {{"name", row[1]}, {"icon", row[2]}};
        EXPECT_EQ(placeData["categories"], categories);

        std::vector<std::string> folders;
        for (const auto& entry : fs::directory_iterator(resources))
            if (entry.is_directory())
                folders.push_back(entry.path().filename().string());
        std::sort(folders.begin(), folders.end());
        EXPECT_EQ(folders, c.languages);

        EXPECT_EQ(json::parse(readFile(resources / QxVenueBundleWriter::mscAppParamsFile)),
                  description.value("appParams", json::object()));
        const json theme = json::parse(readFile(resources / QxVenueBundleWriter::mscThemeFile));
        EXPECT_EQ(theme["version"], 2);
        EXPECT_EQ(theme["themes"]["light"],
                  description.value("theme", json::object()).value("colors", json::object()));

        std::vector<std::string> models;
        const fs::path modelFolder = fs::path(c.bundle) / QxVenueBundleWriter::mscModelFolder;
        for (const auto& entry :
             fs::exists(modelFolder) ? fs::directory_iterator(modelFolder) : fs::directory_iterator())
            if (entry.path().filename().string().rfind("building-", 0) == 0)
                models.push_back(entry.path().filename().string());
        std::sort(models.begin(), models.end());
        EXPECT_EQ(models, c.buildingModels);
    }

    // The second language's texts, accented, over the default ones.
    const json french =
        json::parse(readFile(fs::path(QX_SAMPLE_BUNDLE_DIR) / QxVenueBundleWriter::mscResourceFolder / "fr" /
                             QxVenueBundleWriter::mscLocalizedFile));
    EXPECT_EQ(french["locale"]["fr"]["venueLayout"]["main-0"]["name"].get<std::string>(), "Rez-de-chauss\xc3\xa9"
                                                                                          "e");
    EXPECT_FALSE(french["locale"]["fr"]["venueLayout"]["main-0"].contains("description"));
}

namespace {

// One level of a building converted from an indoor-mapping tool: walls, a door and a window, a corridor with
// its footpath, rooms without names and with, toilets and stairs without names, and "Archive" whose own short
// footpath touches no other; above it a level drawn without footpaths.
json convertedVenue()
{
    return json::parse(R"({"name": "Converted", "anchor": {"latitude": 46.2, "longitude": 6.1},
        "buildings": [{"id": "b", "floors": [
            {"id": "b0", "outline": [0, 0, 40, 20], "color": "#eeeeee",
             "areas": [
                {"kind": "wall", "rect": [0, 7.9, 40, 8.1]},
                {"kind": "door", "rect": [4, 7.8, 6, 8.2]},
                {"kind": "window", "rect": [12, 7.8, 16, 8.2]},
                {"kind": "corridor", "rect": [0, 8.1, 40, 11.9]},
                {"rect": [0, 0, 10, 7.9]},
                {"name": "Office 2", "rect": [10, 0, 20, 7.9]},
                {"kind": "toilets", "rect": [20, 0, 25, 7.9]},
                {"kind": "inaccessible", "rect": [10, 12, 20, 20]},
                {"kind": "stairs", "rect": [0, 12, 5, 20]},
                {"name": "Archive", "rect": [30, 12, 40, 20]}],
             "paths": [[[1, 10], [39, 10]], [[33, 18], [37, 18]]]},
            {"id": "b1", "elevation": 4, "outline": [0, 0, 40, 20], "color": "#eeeeee",
             "areas": [{"name": "Meeting", "rect": [0, 0, 10, 8]}, {"kind": "wall", "rect": [0, 8, 40, 8.2]}]}]}]})");
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

// A converted venue is wrong in many places at once: every bad entry is reported in one run, one line each,
// naming where it is, and a connector or a room that is fine between them is not reported.
TEST(VenueBuilder, EveryBadEntryIsReportedInOneRun)
{
    TempDir dir;
    json venue = officeVenue();
    // The office has no footpaths: a connector between its floors cannot join them.
    venue["connectors"] = json::parse(R"([
        {"kind": "stairs", "stops": [{"floor": "main-0", "at": [1, 1]}, {"floor": "main-1", "at": [1, 1]}]},
        {"kind": "lift", "stops": [{"floor": "main-0", "at": [1, 1]}, {"floor": "roof", "at": [1, 1]}]},
        {"kind": "bridge", "stops": [{"floor": "main-0", "at": [1, 1]}, {"floor": "main-1", "at": [1, 1]}]}])");
    venue["buildings"][0]["floors"][1]["rooms"][1]["color"] = "#12345";
    venue["buildings"][0]["floors"][2]["rooms"][0]["rect"] = {5, 0, 5, 3};
    fs::copy(fs::path(QX_OFFICE_VENUE).parent_path() / "textures", dir.file("textures"));
    fs::copy(fs::path(QX_OFFICE_VENUE).parent_path() / "icons", dir.file("icons"));
    const std::string path = dir.write("office.json", venue.dump(2));

    const BuilderRun run = runBuilder(path + " " + dir.file("out"), dir);
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> expected = {
        "venue-builder: error: office.json: buildings[0].floors[1].rooms[1].color: expected \"#rrggbb\"",
        "venue-builder: error: office.json: buildings[0].floors[2].rooms[0].rect: min must be below max",
        "venue-builder: error: office.json: connectors[0].stops[0].floor: \"main-0\" has no paths to join",
        "venue-builder: error: office.json: connectors[0].stops[1].floor: \"main-1\" has no paths to join",
        "venue-builder: error: office.json: connectors[1].stops[0].floor: \"main-0\" has no paths to join",
        "venue-builder: error: office.json: connectors[1].stops[1].floor: no floor is named \"roof\"",
        "venue-builder: error: office.json: connectors[2].kind: \"bridge\" is no connector kind",
    };
    const std::vector<std::string> lines = linesOf(run.errors);
    ASSERT_EQ(lines.size(), expected.size()) << run.errors;
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind(expected[i], 0), 0u) << lines[i];
    EXPECT_FALSE(fs::exists(dir.file("out/qx_config.xml")));

    // A flood of failures is cut short, with their count.
    json flooded = officeVenue();
    for (int i = 0; i < 150; ++i)
        flooded["buildings"][0]["floors"][0]["rooms"].push_back({{"name", "x"}, {"rect", {1, 1, 1, 1}}});
    QxVenueDescription description;
    std::string error;
    EXPECT_FALSE(description.parse(flooded.dump(), "venue.json", fs::path(QX_OFFICE_VENUE).parent_path(), error));
    const std::vector<std::string> floodLines = linesOf(error);
    ASSERT_EQ(floodLines.size(), 101u);
    EXPECT_EQ(floodLines.back(), "venue.json: and 50 more");
}

// What the bundle lacks for routing is warned of, one line each, and the bundle is written all the same: a
// floor of places without footpaths, and a place whose footpath is cut off from the rest. The places that
// routes reach are not named.
TEST(VenueBuilder, FloorsWithoutFootpathsAndPlacesNoRouteReachesAreWarnedOf)
{
    TempDir dir;
    const std::string path = dir.write("converted.json", convertedVenue().dump());
    const BuilderRun run = runBuilder(path + " " + dir.file("out"), dir);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(fs::exists(dir.file("out/qx_config.xml")));
    EXPECT_EQ(
        linesOf(run.errors),
        (std::vector<std::string>{
            "venue-builder: warning: place b0.5 (\"Archive\"): its footpaths on floor \"b0\" are cut off from "
            "the rest, no route reaches it from most places",
            "venue-builder: warning: floor \"b1\" has no footpaths: no route reaches its 1 place"}))
        << run.errors;

    // The sample venue's routes reach every place: it builds without a word.
    const BuilderRun sample = runBuilder(std::string(QX_SAMPLE_VENUE) + " " + dir.file("sample"), dir);
    EXPECT_EQ(sample.status, 0);
    EXPECT_EQ(sample.errors, "");
}

// Walls, doors, windows, corridors and inaccessible areas are drawn only; unnamed rooms, toilets and stairs
// are places without a name (not "Room", "Toilets" and "Stairs" many times over); place IDs count the places
// of their floor only, so that they follow the order of the rooms a user sees. The database, the places'
// texts and the routing links agree.
TEST(VenueBuilder, OnlyPlacesAreCountedAndNoNameIsMadeUp)
{
    TempDir dir;
    QxVenueDescription venue;
    std::string error;
    ASSERT_TRUE(venue.parse(convertedVenue().dump(), "converted.json", dir.file(""), error)) << error;
    ASSERT_TRUE(QxVenueBundleWriter::write(venue, dir.file("out"), error)) << error;

    MapDatabase db(dir.file("out/map.db"));
    const std::vector<MapDatabase::Row> places =
        db.query("SELECT poiID, name FROM pois WHERE poiID LIKE 'b_.%' ORDER BY floorID, poiID");
    const std::vector<MapDatabase::Row> expected = {{"b0.1", ""}, {"b0.2", "Office 2"}, {"b0.3", ""},
                                                    {"b0.4", ""}, {"b0.5", "Archive"},  {"b1.1", "Meeting"}};
    EXPECT_EQ(places, expected);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM poiRoutingNodes WHERE poiID NOT IN (SELECT poiID FROM pois)"), "0");
    EXPECT_EQ(db.value("SELECT COUNT(DISTINCT poiID) FROM poiRoutingNodes"), "5");
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM mapShapes WHERE poiID NOT IN (SELECT poiID FROM pois)"), "0");

    const json texts = json::parse(readFile(dir.file("out/resources/default/qx_localized.json")));
    const json& data = texts["locale"]["default"]["places"];
    ASSERT_TRUE(data.is_object()) << texts.dump();
    EXPECT_EQ(data.size(), 6u);
    EXPECT_EQ(data["b0.1"]["name"], "");
    EXPECT_EQ(data["b0.3"]["name"], "");
    EXPECT_EQ(data["b0.5"]["name"], "Archive");
}

namespace {

// The JSON block that follows the marker `<!-- NAME -->` in the README.
json readmeBlock(const std::string& readme, const std::string& name)
{
    const size_t marker = readme.find("<!-- " + name + " -->");
    const size_t start = readme.find("```json\n", marker);
    const size_t end = readme.find("\n```", start + 8);
    if (marker == std::string::npos || start == std::string::npos || end == std::string::npos) {
        ADD_FAILURE() << "the README has no block " << name;
        return json();
    }
    return json::parse(readme.substr(start + 8, end - start - 8));
}

} // namespace

// The README's worked example of a converted level: every feature of the GeoJSON level is in the
// description it becomes (a polygon an area or the outline, a line a footpath), which builds without a
// warning into the places the README names.
TEST(VenueBuilder, TheReadmesWorkedExampleBuildsAsDescribed)
{
    const std::string readme = readFile((fs::path(QX_SAMPLE_VENUE).parent_path() / "README.md").string());
    const json level = readmeBlock(readme, "worked example: level");
    const json description = readmeBlock(readme, "worked example: description");
    ASSERT_TRUE(level.is_object() && description.is_object());
    const json& floor = description["buildings"][0]["floors"][0];
    for (const json& feature : level["features"]) {
        const json& coordinates = feature["geometry"]["coordinates"];
        bool found = floor["outline"] == coordinates;
        for (const json& area : floor["areas"])
            found = found || area["polygon"] == coordinates;
        for (const json& path : floor["paths"])
            found = found || path == coordinates;
        EXPECT_TRUE(found) << feature.dump();
    }

    TempDir dir;
    const std::string path = dir.write("library.json", description.dump());
    const BuilderRun run = runBuilder(path + " " + dir.file("out"), dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    MapDatabase db(dir.file("out/map.db"));
    EXPECT_EQ(db.query("SELECT poiID, name FROM pois WHERE poiID LIKE 'g0.%' ORDER BY poiID"),
              (std::vector<MapDatabase::Row>{{"g0.1", "Reading Room"}, {"g0.2", ""}}));
}
