// The builder's name labels: the label boxes it writes for rooms of awkward shapes (a hall, a corridor-thin
// shop, a room taller than wide, rooms of a turned building, long Latin and Cyrillic names) and the font a
// bundle carries for them.
#include "QxVenueBundleWriter.h"
#include "QxVenueDatabaseWriter.h"
#include "QxVenueDescription.h"
#include "QxVenueFraming.h"
#include "support/RequiredDevices.h"
#include "support/TempDir.h"

#include "application/QxApplicationImpl.h"
#include "application/QxEngineContextImpl.h"
#include "application/QxViewer.h"
#include "bounds/QxBoundingBox.h"
#include "labels/QxTextLabelManager.h"
#include "map/QxBundleDatabase.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;

const char* const kLabelLongLatin = "International Conference and Exhibition Centre Registration Desk";
const char* const kLabelLongCyrillic =
    "\xD0\x9A\xD0\xBE\xD0\xBD\xD1\x84\xD0\xB5\xD1\x80\xD0\xB5\xD0\xBD\xD1\x86-\xD0\xB7\xD0\xB0\xD0\xBB "
    "\xD0\xB8\xD0\xBC\xD0\xB5\xD0\xBD\xD0\xB8 \xD0\x94\xD0\xBC\xD0\xB8\xD1\x82\xD1\x80\xD0\xB8\xD1\x8F "
    "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2\xD0\xB8\xD1\x87\xD0\xB0 "
    "\xD0\x9C\xD0\xB5\xD0\xBD\xD0\xB4\xD0\xB5\xD0\xBB\xD0\xB5\xD0\xB5\xD0\xB2\xD0\xB0";

// A rectangle of `length` x `thickness` metres centred on (x, y), its long side `degrees` counter-clockwise
// from east, as a polygon ring.
json labelTurnedRectangle(double x, double y, double length, double thickness, double degrees)
{
    const double turn = degrees * M_PI / 180.0, c = std::cos(turn), s = std::sin(turn);
    json ring = json::array();
    for (const auto& [u, v] : std::vector<std::pair<double, double>>{{-0.5 * length, -0.5 * thickness},
                                                                     {0.5 * length, -0.5 * thickness},
                                                                     {0.5 * length, 0.5 * thickness},
                                                                     {-0.5 * length, 0.5 * thickness}})
        ring.push_back({x + u * c - v * s, y + u * s + v * c});
    return json::array({ring});
}

// What each room of the fixture is, and the heading its label must have in the start view, which looks north
// over the fixture as it stands (degrees clockwise, as the engine turns a label: the text reads left to
// right, or upwards).
struct LabelRoom
{
    const char* mName;
    json mShape;
    // The smallest rectangle around the room: its sides, and the direction of the longer (degrees
    // counter-clockwise from east).
    double mLength;
    double mThickness;
    double mAxis;
    double mHeading;
};

std::vector<LabelRoom> labelRooms()
{
    return {
        {"Hall", json{{"rect", {-30, 10, 30, 50}}}, 60, 40, 0, 0},
        {"Corridor Shop", json{{"rect", {-30, 0, 10, 2}}}, 40, 2, 0, 0},
        // Square to the view: upwards.
        {"Tall Room", json{{"rect", {20, -45, 26, -15}}}, 30, 6, 90, -90},
        {"Turned Room", json{{"polygon", labelTurnedRectangle(-20, -25, 20, 8, 30)}}, 20, 8, 30, -30},
        // Its long side runs 120 degrees from east: text along it would read downwards to the left.
        {"Turned Back", json{{"polygon", labelTurnedRectangle(0, -25, 16, 6, 120)}}, 16, 6, 120, 60},
        {"Nearly Upright", json{{"polygon", labelTurnedRectangle(-40, -25, 14, 5, 95)}}, 14, 5, 95, 85},
        {kLabelLongLatin, json{{"rect", {35, 0, 45, 4}}}, 10, 4, 0, 0},
        {kLabelLongCyrillic, json{{"polygon", labelTurnedRectangle(40, 30, 12, 5, 150)}}, 12, 5, 150, 30},
    };
}

// The fixture turned `degrees` counter-clockwise about its origin (rectangles become polygons).
json labelFixtureVenue(double degrees = 0.0)
{
    const double turn = degrees * M_PI / 180.0, c = std::cos(turn), s = std::sin(turn);
    const auto turned = [&](const json& shape) {
        json rings =
            shape.is_array() && shape.size() == 4 && shape[0].is_number()
                ? json::array({json::array(
                      {{shape[0], shape[1]}, {shape[2], shape[1]}, {shape[2], shape[3]}, {shape[0], shape[3]}})})
                : shape;
        for (json& ring : rings)
            for (json& point : ring) {
                const double x = point[0], y = point[1];
                point = {x * c - y * s, x * s + y * c};
            }
        return rings;
    };
    const json outline = {-50, -50, 50, 55};
    json floor = {{"id", "L0"},
                  {"outline", degrees == 0.0 ? outline : turned(outline)},
                  {"color", "#d8d4cc"},
                  {"rooms", json::array()}};
    for (const LabelRoom& room : labelRooms()) {
        json entry = room.mShape;
        if (degrees != 0.0)
            entry = {
                {"polygon", turned(room.mShape.contains("rect") ? room.mShape["rect"] : room.mShape["polygon"])}};
        entry["name"] = room.mName;
        entry["color"] = "#f2e6c9";
        floor["rooms"].push_back(entry);
    }
    return {{"name", "Label Fixture"},
            {"anchor", {{"latitude", 47.3769}, {"longitude", 8.5417}}},
            {"buildings", json::array({{{"id", "b"}, {"floors", json::array({floor})}}})}};
}

// Each label box by the name of its place: width, height, angle.
std::map<std::string, std::vector<double>> labelBoxesOf(const std::string& database)
{
    std::map<std::string, std::vector<double>> boxes;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT p.name, l.width, l.height, l.angleInDegrees FROM mapLabelBBs l "
                                 "JOIN pois p ON p.poiID = l.poiID",
                                 -1, &statement, nullptr),
              SQLITE_OK);
    while (statement && sqlite3_step(statement) == SQLITE_ROW)
        boxes[reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))] = {
            sqlite3_column_double(statement, 1), sqlite3_column_double(statement, 2),
            sqlite3_column_double(statement, 3)};
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return boxes;
}

} // namespace

class VenueLabelBoxes : public testing::Test
{
protected:
    void SetUp() override
    {
        QxVenueDescription venue;
        std::string error;
        ASSERT_TRUE(venue.parse(labelFixtureVenue().dump(), "labels.json", mDir.file(""), error)) << error;
        ASSERT_TRUE(QxVenueBundleWriter::write(venue, bundle(), error)) << error;
    }

    std::string bundle() const { return mDir.file("bundle/config"); }

    TempDir mDir;
};

// A label box lies along its room's long axis, turned with the room, reads left to right or upwards in the
// start view (never past upright: a heading in [-90, 90) of the view's, which looks north here), is never
// taller than a few metres nor wider or thicker than the room.
TEST_F(VenueLabelBoxes, BoxesFollowTheRoomsLongAxisWithinTheRoomAndReadLeftToRight)
{
    const auto boxes = labelBoxesOf(bundle() + "/" + QxVenueBundleWriter::mscDatabaseFile);
    for (const LabelRoom& room : labelRooms()) {
        SCOPED_TRACE(room.mName);
        ASSERT_EQ(boxes.count(room.mName), 1u);
        const std::vector<double>& box = boxes.at(room.mName);
        const double width = box[0], height = box[1], angle = box[2];
        EXPECT_GT(width, 0.5 * room.mLength) << "along the long side";
        EXPECT_LE(width, room.mLength);
        EXPECT_GT(height, 0.0);
        EXPECT_LE(height, room.mThickness);
        EXPECT_LE(height, QxVenueDatabaseWriter::mscLabelMaxHeight) << "a name is never taller than a few metres";
        EXPECT_NEAR(angle, room.mHeading, 1e-3);
    }
}

// A turned venue's start view looks across its main axis, not north: each label's heading is taken against
// that view's (within [-90, 90) of it), so that every name reads left to right in the start view, or upwards,
// and still lies along its room (the heading turns the text clockwise, a half turn either way).
TEST(VenueLabelHeadings, EveryNameOfATurnedVenueReadsLeftToRightInItsStartView)
{
    for (const double turn : {90.0, 100.0, 135.0, -60.0, 178.0}) {
        SCOPED_TRACE(turn);
        QxVenueDescription venue;
        std::string error;
        ASSERT_TRUE(venue.parse(labelFixtureVenue(turn).dump(), "labels.json", "", error)) << error;
        TempDir dir;
        ASSERT_TRUE(QxVenueBundleWriter::write(venue, dir.file("bundle"), error)) << error;
        const double view = QxVenueFraming(venue).getHeading();
        const auto boxes = labelBoxesOf(dir.file("bundle/") + QxVenueBundleWriter::mscDatabaseFile);
        for (const LabelRoom& room : labelRooms()) {
            SCOPED_TRACE(room.mName);
            ASSERT_EQ(boxes.count(room.mName), 1u);
            const double heading = boxes.at(room.mName)[2];
            EXPECT_GE(heading - view, -90.0 - 1e-6) << "view heading " << view;
            EXPECT_LT(heading - view, 90.0 - 1e-6) << "view heading " << view;
            EXPECT_NEAR(std::remainder(heading + room.mAxis + turn, 180.0), 0.0, 1e-3) << "along the room";
        }
    }
}

// The builder puts the labels' font into the bundle's fonts folder: the engine draws names from it without
// the system's copy.
TEST_F(VenueLabelBoxes, TheBundleCarriesTheLabelsFontWhichTheEngineLoads)
{
    REQUIRE_LABEL_FONT("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    const std::string font = bundle() + "/" + QxVenueBundleWriter::mscLabelFontFile;
    ASSERT_TRUE(std::filesystem::exists(font));
    EXPECT_EQ(std::filesystem::file_size(font),
              std::filesystem::file_size("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    QxEngine::QxViewer viewer(QxEngine::QxViewer::eRendererNoHead, nullptr);
    ASSERT_EQ(viewer.setupFromConfiguration(bundle() + "/" + QxVenueBundleWriter::mscConfigFile, 0, ""), 0);
    EXPECT_TRUE(viewer.getTextLabelManager()->isFontLoaded());
    EXPECT_EQ(viewer.getTextLabelManager()->getFontName(), QxTextLabelManager::mscDefaultFontName);
    EXPECT_TRUE(viewer.getLoadFailures().empty());
}

// A bundle without the font (one built before the builder carried it, or from elsewhere) still gets its
// names drawn: the engine takes the system's font through fontconfig, and says nothing went missing.
TEST_F(VenueLabelBoxes, ABundleWithoutTheFontDrawsNamesWithTheSystemsFont)
{
    REQUIRE_LABEL_FONT("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    std::filesystem::remove(bundle() + "/" + QxVenueBundleWriter::mscLabelFontFile);
    QxEngine::QxViewer viewer(QxEngine::QxViewer::eRendererNoHead, nullptr);
    ASSERT_EQ(viewer.setupFromConfiguration(bundle() + "/" + QxVenueBundleWriter::mscConfigFile, 0, ""), 0);
    QxTextLabelManager& labels = *viewer.getTextLabelManager();
    ASSERT_TRUE(labels.isFontLoaded());
    EXPECT_TRUE(std::filesystem::path(labels.getFontName()).is_absolute()) << labels.getFontName();
    EXPECT_TRUE(labels.measureText("Hall", false).isValid());
    EXPECT_TRUE(viewer.getLoadFailures().empty());
}

// A bundle is its folder, whatever its name: the engine reads the database and the labels' font from beside
// the configuration, not from a folder "config" next to it, which may hold another bundle or nothing.
TEST_F(VenueLabelBoxes, ABundleInAFolderOfAnyNameReadsItsOwnDatabaseAndFont)
{
    REQUIRE_LABEL_FONT("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    QxVenueDescription venue;
    std::string error;
    ASSERT_TRUE(venue.parse(labelFixtureVenue().dump(), "labels.json", mDir.file(""), error)) << error;
    // Alone, and beside the fixture's own bundle "bundle/config".
    for (const std::string& folder : {mDir.file("out/my-venue"), mDir.file("bundle/other")}) {
        SCOPED_TRACE(folder);
        ASSERT_TRUE(QxVenueBundleWriter::write(venue, folder, error)) << error;
        std::unique_ptr<QxApplication::QxApplicationImpl> application(
            static_cast<QxApplication::QxApplicationImpl*>(
                QxApplication::QxIApplication::createApplicationNOHEAD()));
        QxEngine::QxViewer& viewer = *application->getEngineContext()->getViewer();
        ASSERT_EQ(viewer.setupFromConfiguration(folder + "/" + QxVenueBundleWriter::mscConfigFile, 0, ""), 0);
        const QxBundleDatabase* database = application->getBundleDatabase();
        ASSERT_NE(database, nullptr);
        EXPECT_NE(database->getDatabase(), nullptr);
        EXPECT_EQ(database->getLocation(), folder + "/" + QxVenueBundleWriter::mscDatabaseFile);
        EXPECT_EQ(viewer.getTextLabelManager()->getFontName(), QxTextLabelManager::mscDefaultFontName);
        EXPECT_TRUE(viewer.getLoadFailures().empty());
    }
}
