// The venue's main axis, which the builder's start camera and the places' headings look across: the longer
// side of the smallest rectangle around the outlines, whatever way the venue was drawn.
#include "QxVenueBundleWriter.h"
#include "QxVenueDescription.h"
#include "QxVenueFraming.h"
#include "support/TempDir.h"

#include "application/QxViewer.h"
#include "camera/QxCamera2.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;

// A ring of a `length` by `width` rectangle around (cx, cy), its `length` side `degrees` from east.
json framingRing(double length, double width, double degrees, double cx = 0.0, double cy = 0.0)
{
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    json ring = json::array();
    for (const auto& [u, v] : {std::pair{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}) {
        const double x = u * length, y = v * width;
        ring.push_back({cx + x * c - y * s, cy + x * s + y * c});
    }
    return json::array({ring});
}

// One building of two floors with that outline, and a site when `site` is not null.
json framingVenue(const json& outline, const json& site = nullptr)
{
    json floors = json::array();
    for (int level = 0; level < 2; ++level)
        floors.push_back({{"id", "f" + std::to_string(level)},
                          {"elevation", 4.0 * level},
                          {"color", "#e9e6df"},
                          {"outline", outline},
                          {"areas", json::array({{{"name", "Hall " + std::to_string(level)},
                                                  {"color", "#c0a080"},
                                                  {"polygon", outline}}})}});
    json venue = {{"name", "Framed"},
                  {"anchor", {{"latitude", 48.137}, {"longitude", 11.575}}},
                  {"buildings", json::array({{{"id", "b"}, {"floors", floors}}})}};
    if (!site.is_null())
        venue["site"] = {{"id", "site"}, {"color", "#d5dccb"}, {"outline", site}};
    return venue;
}

// Every value of a column of the map database as numbers.
std::vector<double> framingColumn(const std::string& path, const std::string& sql)
{
    std::vector<double> values;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << path;
        sqlite3_close(db);
        return values;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK)
        while (sqlite3_step(statement) == SQLITE_ROW)
            values.push_back(sqlite3_column_double(statement, 0));
    else
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return values;
}

} // namespace

// The heading (the engine's, clockwise from looking north) that has the main axis across the screen, of the
// two the one that looks more northward; a square's axis is its side nearer east-west, and a site larger
// than the buildings decides.
TEST(VenueFraming, TheHeadingLooksAcrossTheLongerSideOfTheSmallestRectangle)
{
    struct Case
    {
        const char* what;
        json venue;
        double heading;
    };
    const Case cases[] = {
        {"east-west", framingVenue(framingRing(80, 20, 0)), 0.0},
        {"turned 30 degrees counter-clockwise", framingVenue(framingRing(80, 20, 30)), -30.0},
        {"turned 30 degrees clockwise", framingVenue(framingRing(80, 20, -30)), 30.0},
        {"north-south", framingVenue(framingRing(80, 20, 90)), 90.0},
        {"north-south drawn the other way", framingVenue(framingRing(20, 80, 0)), 90.0},
        {"turned 120 degrees", framingVenue(framingRing(80, 20, 120)), 60.0},
        {"off the anchor", framingVenue(framingRing(80, 20, 30, 500, -300)), -30.0},
        {"nearly square, turned 80 degrees", framingVenue(framingRing(40, 39, 80)), 10.0},
        {"square, slanted by 2 degrees", framingVenue(framingRing(40, 40, 2)), -2.0},
        {"square, slanted by 2 degrees the other way", framingVenue(framingRing(40, 40, 92)), -2.0},
        {"a north-south site around an east-west building",
         framingVenue(framingRing(40, 20, 0), framingRing(60, 200, 0)), 90.0},
    };
    for (const Case& c : cases) {
        QxVenueDescription venue;
        std::string error;
        ASSERT_TRUE(venue.parse(c.venue.dump(), "venue.json", "", error)) << c.what << ": " << error;
        const QxVenueFraming framing(venue);
        EXPECT_NEAR(framing.getHeading(), c.heading, 0.01) << c.what;
    }
}

// The bundle of a slanted venue: the configuration's camera looks across the long side and holds the
// venue in its cone, and every point and viewpoint of the map database carries the same heading, which
// the map view's camera takes for a place.
TEST(VenueFraming, TheStartCameraAndEveryPlaceLookAcrossTheMainAxis)
{
    const double degrees = 30.0;
    QxVenueDescription venue;
    std::string error;
    ASSERT_TRUE(venue.parse(framingVenue(framingRing(80, 20, degrees)).dump(), "venue.json", "", error)) << error;
    TempDir dir;
    ASSERT_TRUE(QxVenueBundleWriter::write(venue, dir.file("bundle/config"), error)) << error;

    QxEngine::QxViewer viewer(QxEngine::QxViewer::eRendererNoHead, nullptr);
    ASSERT_EQ(viewer.setupFromConfiguration(dir.file("bundle/config/qx_config.xml"), 0, ""), 0);
    ASSERT_EQ(viewer.loadDataset(0), 0);
    const QxCamera2& camera = *viewer.getCamera();
    const QxVec3f direction = camera.getDirection(), position = camera.getPosition();
    const double a = degrees * M_PI / 180.0;
    // Across the long side: the view's ground direction is square to it, and the long side along the
    // camera's right.
    EXPECT_NEAR(direction[0] * std::cos(a) + direction[1] * std::sin(a), 0.0, 1e-3);
    EXPECT_NEAR(std::fabs(camera.getRight()[0] * std::cos(a) + camera.getRight()[1] * std::sin(a)), 1.0, 1e-3);
    EXPECT_LT(direction[2], -0.5f) << "looks down";
    for (const auto& [x, y] : {std::pair{-40.0, -10.0}, {40.0, -10.0}, {40.0, 10.0}, {-40.0, 10.0}}) {
        const QxVec3f corner(float(x * std::cos(a) - y * std::sin(a)), float(x * std::sin(a) + y * std::cos(a)),
                             0.0f);
        const QxVec3f toCorner = corner - position;
        const float angle = std::acos(toCorner.dot(direction) / toCorner.length()) * 180.0f / float(M_PI);
        EXPECT_LE(angle, 26.0f) << x << ", " << y;
    }

    const std::string db = dir.file("bundle/config/map.db");
    for (const char* sql : {"SELECT headingInDegrees FROM points", "SELECT headingInDegrees FROM viewpoints"}) {
        const std::vector<double> headings = framingColumn(db, sql);
        EXPECT_FALSE(headings.empty()) << sql;
        for (double heading : headings)
            EXPECT_NEAR(heading, -degrees, 0.01) << sql;
    }
}
