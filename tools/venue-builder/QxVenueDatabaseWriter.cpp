/*
 * Turns a venue description into one SQLite map database. QxVenueDatabaseWriter::write opens a
 * partial file, lets a Writer create the schema and fill the tables in one transaction, and
 * renames the file into place once it is committed and closed. Rows of different tables meet
 * through derived keys: a floor's index in getFloors() plus 1, and the text IDs of makePlaceIds.
 * Writer::writePlaces leaves the label points and a running number behind, which writeRouting and
 * writeRegions pick up, so the calls in writeAll keep their order. Routing problems go to the
 * warnings and never stop the write.
 */
#include "QxVenueDatabaseWriter.h"

#include "QxVenueFraming.h"
#include "QxVenueGeometry.h"
#include "QxVenueRoutingGraph.h"
#include "QxVenueTileBuilder.h"

#include "maths/QxAngles.h"
#include "tiles/QxQuadtreeLayout.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <variant>

namespace {

using Floor = QxVenueDescription::Floor;
using Room = QxVenueDescription::Room;

// Column names are the ones the map's readers look up; the readers of "viewpoints" and "mapShapes" read by
// position, so there the order matters too. "viewpoints" keeps a roll between pitch and heading.
const char* const kSchema = R"(
CREATE TABLE tableVersions (tableName TEXT PRIMARY KEY NOT NULL, version INTEGER NOT NULL);
CREATE TABLE datasets (ID INTEGER PRIMARY KEY, name TEXT NOT NULL);
CREATE TABLE floors (ID INTEGER PRIMARY KEY, datasetID INTEGER NOT NULL, name TEXT NOT NULL, zmin REAL NOT NULL,
    zmax REAL NOT NULL);
CREATE TABLE pois (poiID TEXT PRIMARY KEY NOT NULL, floorID INTEGER NOT NULL, type INTEGER NOT NULL,
    name TEXT NOT NULL, url TEXT NOT NULL);
CREATE TABLE points (ID INTEGER PRIMARY KEY, poiID TEXT NOT NULL, x REAL NOT NULL, y REAL NOT NULL,
    height REAL NOT NULL, headingInDegrees REAL NOT NULL);
CREATE INDEX pointsByPlace ON points (poiID);
CREATE TABLE polygons (ID INTEGER PRIMARY KEY, poiID TEXT NOT NULL, points TEXT NOT NULL,
    isGeofence INTEGER NOT NULL);
CREATE INDEX polygonsByPlace ON polygons (poiID);
CREATE TABLE viewpoints (ID INTEGER PRIMARY KEY, poiID TEXT NOT NULL, x REAL NOT NULL, y REAL NOT NULL,
    z REAL NOT NULL, pitchInDegrees REAL NOT NULL, rollInDegrees REAL NOT NULL, headingInDegrees REAL NOT NULL,
    isForMap INTEGER NOT NULL);
CREATE INDEX viewpointsByPlace ON viewpoints (poiID);
CREATE TABLE ranges (ID INTEGER PRIMARY KEY, floorID INTEGER NOT NULL, lod INTEGER NOT NULL,
    rangeMin REAL NOT NULL, rangeMax REAL NOT NULL);
CREATE INDEX rangesByFloor ON ranges (floorID, lod);
CREATE TABLE mapLabelBBs (ID INTEGER PRIMARY KEY, poiID TEXT NOT NULL, floorID INTEGER NOT NULL,
    lod INTEGER NOT NULL, type TEXT NOT NULL, centerX REAL NOT NULL, centerY REAL NOT NULL, altitude REAL NOT NULL,
    width REAL NOT NULL, height REAL NOT NULL, priority INTEGER NOT NULL, fontColor INTEGER NOT NULL,
    angleInDegrees REAL NOT NULL);
CREATE INDEX mapLabelBBsByPlace ON mapLabelBBs (poiID);
CREATE TABLE mapImages (ID INTEGER PRIMARY KEY, poiID TEXT NOT NULL, floorID INTEGER NOT NULL,
    lod INTEGER NOT NULL, type TEXT NOT NULL, imageName TEXT NOT NULL, centerX REAL NOT NULL, centerY REAL NOT NULL,
    altitude REAL NOT NULL, width REAL NOT NULL, height REAL NOT NULL, angleInDegrees REAL NOT NULL);
CREATE INDEX mapImagesByPlace ON mapImages (poiID);
CREATE TABLE mapShapes (ID INTEGER PRIMARY KEY, poiID TEXT NOT NULL, tileLevel INTEGER NOT NULL,
    name TEXT NOT NULL, spatialReference TEXT NOT NULL);
CREATE INDEX mapShapesByPlace ON mapShapes (poiID);
CREATE INDEX mapShapesByReference ON mapShapes (spatialReference);
CREATE TABLE categories (ID INTEGER PRIMARY KEY, categoryID TEXT NOT NULL, name TEXT NOT NULL,
    imageName TEXT NOT NULL);
CREATE TABLE routingNodes (ID INTEGER PRIMARY KEY, x REAL NOT NULL, y REAL NOT NULL, z REAL NOT NULL,
    floorID INTEGER NOT NULL);
CREATE TABLE routingNodeAttributes (routingNodeID INTEGER NOT NULL, attributeID INTEGER NOT NULL);
CREATE TABLE routingEdges (ID INTEGER PRIMARY KEY, startNodeID INTEGER NOT NULL, endNodeID INTEGER NOT NULL,
    length REAL NOT NULL);
CREATE TABLE routingEdgeAttributes (edgeID INTEGER NOT NULL, attributeID INTEGER NOT NULL);
CREATE TABLE routingEdgeModalities (edgeID INTEGER NOT NULL, modalityID INTEGER NOT NULL, time REAL NOT NULL);
CREATE TABLE attributes (ID INTEGER PRIMARY KEY, name TEXT NOT NULL);
CREATE TABLE modalities (ID INTEGER PRIMARY KEY, name TEXT NOT NULL);
CREATE TABLE poiRoutingNodes (poiID TEXT NOT NULL, routingNodeID INTEGER NOT NULL);
CREATE INDEX poiRoutingNodesByPlace ON poiRoutingNodes (poiID);
)";

// Beyond this many, the places no route reaches are only counted: a venue cut in two names thousands.
constexpr size_t kMaxPlaceWarnings = 100;

// What a user converting a venue needs to hear of its routing: each floor whose places no route can reach
// for want of footpaths, and each other place that no route reaches from most of the venue (no footpath
// leads to it, or its footpaths are cut off from the part of the network that holds the most places). The
// graph's edges are taken both ways: an escalator up cuts no place off. Reads only the graph's nodes, edges
// and place links, whatever the way places are joined to the footpaths.
void warnUnreachable(const QxVenueDescription& venue, const QxVenueRoutingGraph& graph,
                     std::vector<std::string>& warnings)
{
    // A disjoint-set forest over the node indexes: each node starts as its own root, and every
    // edge then merges two trees. Two nodes end with the same root exactly when edges join them,
    // whichever way those run.
    std::vector<uint32_t> parent(graph.mNodes.size());
    for (uint32_t n = 0; n < parent.size(); ++n)
        parent[n] = n;
    // Follows parents up to the root and points each visited node at its grandparent on the way,
    // so later lookups are shorter. It changes `parent`, though never which nodes belong together.
    const auto root = [&parent](uint32_t n) {
        while (parent[n] != n)
            n = parent[n] = parent[parent[n]];
        return n;
    };
    // Both roots are looked up afresh for each edge, so an edge inside one part only sets a root
    // to itself. All edges must be merged before the loops below store roots, as a later merge
    // would make a stored root stale.
    for (const QxVenueRoutingGraph::Edge& edge : graph.mEdges)
        parent[root(edge.mStart)] = root(edge.mEnd);
    // A place's part of the network: that of its nodes (its virtual node is joined to its access node).
    std::map<std::string, uint32_t> partOf;
    // With several links for one place the last one decides its part. A place without a link gets
    // no entry, which the loop over the floors tells apart from a place that is merely cut off.
    for (const QxVenueRoutingGraph::PlaceLink& link : graph.mPlaceLinks)
        partOf[link.mPlaceId] = root(link.mNode);
    std::map<uint32_t, size_t> placesIn;
    for (const auto& [id, part] : partOf)
        ++placesIn[part];
    // The part with the most places, not the most nodes, counts as the main one. The map runs in
    // ascending order of root and only a larger count replaces the best, so of two parts with
    // equal counts the lower root wins. Without links `main` stays 0 and is never compared, since
    // no place is found in partOf.
    uint32_t main = 0;
    size_t most = 0;
    for (const auto& [part, count] : placesIn)
        if (count > most) {
            main = part;
            most = count;
        }
    size_t unreached = 0;
    for (const Floor* floor : venue.getFloors()) {
        // Parallel to mRooms, with an empty string for a room that is no place; that is why `r`
        // below indexes both.
        const std::vector<std::string> ids = QxVenueDatabaseWriter::makePlaceIds(*floor);
        const size_t places =
            size_t(std::count_if(ids.begin(), ids.end(), [](const auto& id) { return !id.empty(); }));
        // One message stands for the whole floor, and its places do not count towards `unreached`,
        // so they use up none of the messages kept for single places.
        if (places > 0 && floor->mPaths.empty()) {
            warnings.push_back("floor \"" + floor->mId + "\" has no footpaths: no route reaches its " +
                               std::to_string(places) + (places == 1 ? " place" : " places"));
            continue;
        }
        for (size_t r = 0; r < ids.size(); ++r) {
            if (ids[r].empty())
                continue;
            const auto part = partOf.find(ids[r]);
            if (part != partOf.end() && part->second == main)
                continue;
            // Counts first and then decides: the 100th place still gets its own message, the 101st
            // only raises the count. With 130 unreached places the list holds 100 messages and
            // then "and 30 more places".
            if (++unreached > kMaxPlaceWarnings)
                continue;
            const std::string place =
                "place " + ids[r] +
                (floor->mRooms[r].mName.empty() ? "" : " (\"" + floor->mRooms[r].mName + "\")");
            if (part == partOf.end())
                warnings.push_back(place + ": no footpath of floor \"" + floor->mId + "\" leads to it");
            else
                warnings.push_back(place + ": its footpaths on floor \"" + floor->mId +
                                   "\" are cut off from the rest, no route reaches it from most places");
        }
    }
    if (unreached > kMaxPlaceWarnings)
        warnings.push_back("and " + std::to_string(unreached - kMaxPlaceWarnings) +
                           " more places that no route reaches");
}

// Half the default field of view (a window of 400 pixels), degrees.
constexpr double kHalfFieldOfView = 26.0;
// A label box leaves this share of its room free around it.
constexpr double kLabelMargin = 0.1;
// Icons are this share of the room's shorter side, within the bounds, metres.
constexpr double kIconShare = 0.3;
constexpr double kIconMin = 1.0;
constexpr double kIconMax = 4.0;
// RGBA, red in the high byte.
constexpr int64_t kBlackText = 0x000000ff;
// Held in 64 bits, so SQLite stores 4294967295 and not the -1 that a signed 32-bit integer would
// make of these bits.
constexpr int64_t kWhiteText = 0xffffffff;

// Fixed notation, trailing zeros dropped: the same number always prints the same text.
std::string number(double value)
{
    // Three decimals are always printed, so the search for the last non-zero character stops at
    // the point at the latest and whole zeros survive: "100.000" becomes "100." and then "100",
    // while "12.500" becomes "12.5". A tiny negative such as -0.0004 prints as "-0.000", shrinks
    // to "-0" and is returned as "0".
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string out(text);
    out.erase(out.find_last_not_of('0') + 1);
    if (out.back() == '.')
        out.pop_back();
    return out == "-0" ? "0" : out;
}

using Value = std::variant<int64_t, double, std::string>;

// One prepared insert, run once per row.
class Insert
{
public:
    // SQLite leaves the statement null when it cannot prepare the text, for instance because the
    // table does not exist yet; run() then returns false. The schema must therefore have been
    // executed before an Insert is made.
    Insert(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &mStatement, nullptr); }
    // Finalizing a null statement does nothing, so a failed prepare needs no special case here.
    ~Insert() { sqlite3_finalize(mStatement); }
    // The statement has one owner: a copy would finalize it a second time.
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    // Values bind by position, in the order of the SQL's question marks, and the alternative each
    // one holds decides the type SQLite stores; hence the int64_t casts at the calls. A list
    // shorter than the question marks would keep the previous row's values in the rest, because a
    // reset does not clear bindings.
    bool run(std::initializer_list<Value> values)
    {
        if (!mStatement)
            return false;
        // SQLite refuses to bind to a statement that has been stepped and not reset, so from the
        // second row on this must come before the bindings.
        sqlite3_reset(mStatement);
        int parameter = 1;
        for (const Value& value : values) {
            int result = SQLITE_OK;
            if (const int64_t* integer = std::get_if<int64_t>(&value))
                result = sqlite3_bind_int64(mStatement, parameter, *integer);
            else if (const double* real = std::get_if<double>(&value))
                result = sqlite3_bind_double(mStatement, parameter, *real);
            else
                result = sqlite3_bind_text(mStatement, parameter, std::get<std::string>(value).c_str(), -1,
                                           SQLITE_TRANSIENT);
            if (result != SQLITE_OK)
                return false;
            ++parameter;
        }
        // An insert returns no rows, so success is SQLITE_DONE. A broken constraint, such as a
        // poiID used twice in "pois", gives another code and thus false.
        return sqlite3_step(mStatement) == SQLITE_DONE;
    }

private:
    sqlite3_stmt* mStatement = nullptr;
};

struct Centre
{
    double mX, mY;
};

Centre centreOf(const QxVenueDescription::Rect& r)
{
    return {0.5 * (r.mMinX + r.mMaxX), 0.5 * (r.mMinY + r.mMaxY)};
}

// Each floor's height band, by the floor's index in getFloors().
std::vector<std::pair<double, double>> computeFloorBands(const QxVenueDescription& venue)
{
    // Filled building by building and the site last; writeDatasetAndFloors pairs entry i with
    // floor i of getFloors(), so both orders must stay the same.
    std::vector<std::pair<double, double>> bands;
    for (const QxVenueDescription::Building& building : venue.mBuildings) {
        for (const Floor& floor : building.mFloors) {
            // The storey height is only the fallback for a floor with none above it in its
            // building. The first higher floor found replaces it even when it lies farther up than
            // a storey, which is what `above` is for; after that only a nearer one does. Floors at
            // the same elevation do not bound each other.
            double top = floor.mElevation + QxVenueDatabaseWriter::mscStoreyHeight;
            bool above = false;
            for (const Floor& other : building.mFloors) {
                if (other.mElevation > floor.mElevation && (!above || other.mElevation < top)) {
                    top = other.mElevation;
                    above = true;
                }
            }
            // Both ends shift down by the same amount, so the bands of stacked floors meet without
            // gap or overlap. With floors at 0 and 5 and a shift of s, the lower band is -s to 5 -
            // s and the next one starts at 5 - s.
            bands.emplace_back(floor.mElevation - QxVenueDatabaseWriter::mscFloorBandBelow,
                               top - QxVenueDatabaseWriter::mscFloorBandBelow);
        }
    }
    if (venue.mHasSite)
        bands.emplace_back(venue.mSite.mElevation - QxVenueDatabaseWriter::mscFloorBandBelow,
                           venue.mSite.mElevation + QxVenueDatabaseWriter::mscStoreyHeight -
                               QxVenueDatabaseWriter::mscFloorBandBelow);
    return bands;
}

// Black on light rooms, white on dark ones.
// The sides and direction of the smallest rectangle around a ring, at any angle: a room's long axis,
// whichever way the building is turned. `angle` is the long side's direction in degrees counter-clockwise
// from east, in (-90, 90] (a line has two: computeLabelHeading chooses the one a label reads along).
struct Extent
{
    // The length is never less than the thickness. All three stay 0 when the ring's points
    // coincide; points on one line give a length and a thickness of 0.
    double mLength = 0.0;
    double mThickness = 0.0;
    double mAngle = 0.0;
};

// Builds the ring's convex hull, lays a box along each hull edge in turn and keeps the one with
// the smallest area. The ring needs at least one point, since each pass over the points ends by
// removing one from the hull.
Extent measureRing(const std::vector<QxVenueDescription::Point>& ring)
{
    // The convex hull (monotone chain): the smallest rectangle has a side along one of its edges.
    std::vector<QxVenueDescription::Point> points(ring);
    std::sort(points.begin(), points.end(),
              [](const auto& a, const auto& b) { return a.mX < b.mX || (a.mX == b.mX && a.mY < b.mY); });
    // Positive when the path from o over a to b turns left, zero when the three lie on one line.
    const auto cross = [](const auto& o, const auto& a, const auto& b) {
        return (a.mX - o.mX) * (b.mY - o.mY) - (a.mY - o.mY) * (b.mX - o.mX);
    };
    std::vector<QxVenueDescription::Point> hull;
    // The first pass goes through the sorted points upwards and gives the lower chain, the second
    // goes back through them and gives the upper one, so the hull runs counter-clockwise. `start`
    // keeps the second pass from removing points of the first.
    for (int pass = 0; pass < 2; ++pass) {
        const size_t start = hull.size();
        for (const QxVenueDescription::Point& p : points) {
            // Zero counts as a turn to remove, so points along a straight wall and repeated points
            // drop out and leave fewer edges to try.
            while (hull.size() >= start + 2 && cross(hull[hull.size() - 2], hull.back(), p) <= 0.0)
                hull.pop_back();
            hull.push_back(p);
        }
        // The last point of a pass is the first of the next one, so it would otherwise stand in
        // the hull twice.
        hull.pop_back();
        std::reverse(points.begin(), points.end());
    }
    Extent best;
    double bestArea = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < hull.size(); ++i) {
        const QxVenueDescription::Point& a = hull[i];
        const QxVenueDescription::Point& b = hull[(i + 1) % hull.size()];
        const double length = std::hypot(b.mX - a.mX, b.mY - a.mY);
        // Coinciding points leave an edge of no length, which has no direction to divide by.
        if (!(length > 0.0))
            continue;
        const double ux = (b.mX - a.mX) / length, uy = (b.mY - a.mY) / length;
        double minU = std::numeric_limits<double>::infinity(), maxU = -minU, minV = minU, maxV = -minU;
        for (const QxVenueDescription::Point& p : hull) {
            // Coordinates along the edge (u) and square to it, to its left (v); their ranges over
            // the hull are the sides of the box that lies along this edge.
            const double u = p.mX * ux + p.mY * uy, v = -p.mX * uy + p.mY * ux;
            minU = std::min(minU, u);
            maxU = std::max(maxU, u);
            minV = std::min(minV, v);
            maxV = std::max(maxV, v);
        }
        const double along = maxU - minU, across = maxV - minV;
        // A thousandth of a square metre settles ties (an upright rectangle's two sides) the same way always.
        if (!(along * across < bestArea - 1e-3))
            continue;
        bestArea = along * across;
        // An upright room 10 wide and 4 deep gives along 10 and across 4 at its bottom edge, hence
        // length 10, thickness 4 and angle 0. One 4 wide and 10 deep gives along 4 and across 10:
        // the long side is then the perpendicular (-uy, ux), at 90 degrees.
        const bool alongIsLong = along >= across;
        best.mLength = std::max(along, across);
        best.mThickness = std::min(along, across);
        double angle = qxToDegrees(alongIsLong ? std::atan2(uy, ux) : std::atan2(ux, -uy));
        // A line has two directions: the one that reads left to right.
        while (angle > 90.0 + 1e-9)
            angle -= 180.0;
        // The tolerance sends an upright line to +90 whether rounding left it at -90 or a hair
        // above, so equal rooms get equal angles. An edge at 135 degrees becomes -45 in the loop
        // before.
        while (angle <= -90.0 + 1e-9)
            angle += 180.0;
        best.mAngle = std::round(angle * 1e6) / 1e6;
    }
    return best;
}

// Weighs the channels by how bright they look and splits at the middle of a 0 to 255 scale. Yellow
// (255, 255, 0) comes to about 226 and gets black text, pure red to about 76 and gets white.
int64_t textColourOn(const QxVenueDescription::Colour& colour)
{
    const double luminance = 0.299 * colour.mRed + 0.587 * colour.mGreen + 0.114 * colour.mBlue;
    return luminance < 128.0 ? kWhiteText : kBlackText;
}

// Serves one database and one run of writeAll. It borrows the connection, the venue and the
// warnings, which must outlive it; opening, the transaction and closing are left to
// QxVenueDatabaseWriter::write.
class Writer
{
public:
    Writer(sqlite3* db, const QxVenueDescription& venue, std::vector<std::string>* warnings)
        : mDb(db), mVenue(venue), mHeading(QxVenueFraming(venue).getHeading()), mWarnings(warnings), mTiles(venue)
    {
        // One slot per room, places or not, so that writePlaces can store a point under the same
        // floor and room indexes. A room that is no place keeps its initial point.
        for (const Floor* floor : venue.getFloors())
            mPlacePoints.emplace_back(floor->mRooms.size());
    }

    // False at the first statement that fails; the connection's message says why.
    bool writeAll()
    {
        // The chain stops at the first false. The schema comes first because the inserts can only
        // be prepared against existing tables; writePlaces comes before writeRegions, which
        // continues its numbers, and before writeRouting, which needs its points.
        return exec(kSchema) && writeVersions() && writeDatasetAndFloors() && writeCategories() && writePlaces() &&
               writeRegions() && writeShapes() && writeRouting();
    }

private:
    // Runs all the statements of a text one after the other, which is how the whole schema goes in
    // with one call.
    bool exec(const char* sql) { return sqlite3_exec(mDb, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    bool writeVersions()
    {
        // The table's name is the primary key, so a name listed twice in getTableVersions would
        // make the whole write fail.
        Insert insert(mDb, "INSERT INTO tableVersions (tableName, version) VALUES (?, ?)");
        for (const auto& [table, version] : QxVenueDatabaseWriter::getTableVersions())
            if (!insert.run({table, int64_t(version)}))
                return false;
        return true;
    }

    // Gives each floor the ID that the floorID columns of the other tables use, its index in
    // getFloors() plus 1. The single dataset has the fixed ID 1, which is written into the floors'
    // SQL as well.
    bool writeDatasetAndFloors()
    {
        Insert dataset(mDb, "INSERT INTO datasets (ID, name) VALUES (1, ?)");
        Insert floor(mDb, "INSERT INTO floors (ID, datasetID, name, zmin, zmax) VALUES (?, 1, ?, ?, ?)");
        Insert range(mDb, "INSERT INTO ranges (floorID, lod, rangeMin, rangeMax) VALUES (?, ?, 0, ?)");
        if (!dataset.run({mVenue.mName}))
            return false;
        const std::vector<std::pair<double, double>> bands = computeFloorBands(mVenue);
        const std::vector<const Floor*> floors = mVenue.getFloors();
        for (size_t i = 0; i < floors.size(); ++i) {
            const int64_t id = int64_t(i) + 1;
            if (!floor.run({id, floors[i]->mId, bands[i].first, bands[i].second}))
                return false;
            // One range per label level, each from 0 up to the level's reach. The levels of
            // computeLabelLevel are stored as `lod` with the labels and icons, so each of them
            // needs its row here.
            for (unsigned lod = 0; lod < QxVenueDatabaseWriter::mscLabelLevels; ++lod)
                if (!range.run({id, int64_t(lod), QxVenueDatabaseWriter::mscLabelReach[lod]}))
                    return false;
        }
        return true;
    }

    // The ID is the category's index plus 1, the same number that writePlaces stores as the type
    // of a place; the two must change together. The type 0 that writeRegions writes matches no
    // category.
    bool writeCategories()
    {
        Insert category(mDb, "INSERT INTO categories (ID, categoryID, name, imageName) VALUES (?, ?, ?, ?)");
        for (size_t i = 0; i < mVenue.mCategories.size(); ++i) {
            const QxVenueDescription::Category& c = mVenue.mCategories[i];
            // A negative icon index means no icon. It becomes an empty name, as the column does
            // not take null.
            if (!category.run({int64_t(i) + 1, c.mId, c.mName,
                               c.mIcon >= 0 ? mVenue.mIcons[size_t(c.mIcon)].mName : std::string()}))
                return false;
        }
        return true;
    }

    // Where a room's point, label and icon go: the centre of a rectangle; in another polygon, the centre of
    // the largest circle inside its largest part, whose radius then bounds the label.
    Centre findLabelPoint(const Room& room, double& radius) const
    {
        // A rectangle is recognised only by exactly equal corners, counter-clockwise from the
        // lowest x and y. The same shape listed from another corner takes the longer way through
        // the geometry code.
        const QxVenueDescription::Rect& r = room.mRect;
        const std::vector<QxVenueDescription::Point> corners = {
            {r.mMinX, r.mMinY}, {r.mMaxX, r.mMinY}, {r.mMaxX, r.mMaxY}, {r.mMinX, r.mMaxY}};
        const auto& rings = room.mPolygon.mRings;
        const bool rectangle = rings.size() == 1 && rings[0].size() == 4 &&
                               std::equal(corners.begin(), corners.end(), rings[0].begin(),
                                          [](auto& a, auto& b) { return a.mX == b.mX && a.mY == b.mY; });
        // Set before the returns, so the fallback has a usable radius too: half the box's shorter
        // side, 2 for a room of 10 by 4.
        radius = 0.5 * std::min(r.mMaxX - r.mMinX, r.mMaxY - r.mMinY);
        if (rectangle)
            return centreOf(r);
        // Repairing an outline may split it into several parts, of which the largest carries the
        // label, or leave none; then the box's centre and the radius set above stand.
        const std::vector<QxVenueDescription::Polygon> parts = mGeometry.repair(room.mPolygon);
        const QxVenueDescription::Polygon* largest = nullptr;
        for (const QxVenueDescription::Polygon& part : parts)
            if (!largest || QxVenueGeometry::computeArea(part) > QxVenueGeometry::computeArea(*largest))
                largest = &part;
        if (!largest)
            return centreOf(r);
        const QxVenueDescription::Point point = mGeometry.findLabelPoint(*largest, radius);
        return {point.mX, point.mY};
    }

    // Writes each place's row with its point, outline, viewpoint and label, and an icon if it has
    // one. Points and viewpoints are stored at absolute heights, with the floor's elevation added,
    // whereas labels and icons carry their height above the floor they name. Keep the two apart
    // when changing `top`.
    bool writePlaces()
    {
        Insert poi(mDb, "INSERT INTO pois (poiID, floorID, type, name, url) VALUES (?, ?, ?, ?, '')");
        Insert point(mDb,
                     "INSERT INTO points (ID, poiID, x, y, height, headingInDegrees) VALUES (?, ?, ?, ?, ?, ?)");
        Insert polygon(mDb, "INSERT INTO polygons (ID, poiID, points, isGeofence) VALUES (?, ?, ?, 1)");
        Insert viewpoint(mDb, "INSERT INTO viewpoints (ID, poiID, x, y, z, pitchInDegrees, rollInDegrees, "
                              "headingInDegrees, isForMap) VALUES (?, ?, ?, ?, ?, -90, 0, ?, 1)");
        Insert label(mDb, "INSERT INTO mapLabelBBs (ID, poiID, floorID, lod, type, centerX, centerY, altitude, "
                          "width, height, priority, fontColor, angleInDegrees) "
                          "VALUES (?, ?, ?, ?, 'name', ?, ?, ?, ?, ?, 1, ?, ?)");
        Insert image(mDb,
                     "INSERT INTO mapImages (poiID, floorID, lod, type, imageName, centerX, centerY, "
                     "altitude, width, height, angleInDegrees) VALUES (?, ?, ?, 'facing', ?, ?, ?, ?, ?, ?, 0)");
        // The rooms' height, a float, as the decimal it stands for.
        const double surface = std::round(double(QxVenueTileBuilder::mscRoomHeight) * 1e6) / 1e6;
        // Turns half a room's diagonal into a camera height from which it fits within half the
        // field of view, with a tenth to spare. The factor is about 2.26: a room of 8 by 6 has a
        // half diagonal of 5 and is seen from about 11.3 above its top.
        const double cameraFactor = 1.1 / std::tan(qxToRadians(kHalfFieldOfView));
        // A reference to the member, so the count lives on for writeRegions. Points, polygons,
        // viewpoints and labels of one place share the number as their ID.
        int64_t& place = mPlaceCount;
        const std::vector<const Floor*> floors = mVenue.getFloors();
        for (size_t f = 0; f < floors.size(); ++f) {
            const Floor& floor = *floors[f];
            const int64_t floorId = int64_t(f) + 1;
            const std::vector<std::string> ids = QxVenueDatabaseWriter::makePlaceIds(floor);
            for (size_t r = 0; r < floor.mRooms.size(); ++r) {
                const Room& room = floor.mRooms[r];
                if (!room.isPlace())
                    continue;
                const QxVenueDescription::Rect& rect = room.mRect;
                const std::string& id = ids[r];
                double radius = 0.0;
                const Centre centre = findLabelPoint(room, radius);
                // Kept for the routing graph, so a place's routing starts from the point where its
                // label stands.
                mPlacePoints[f][r] = {centre.mX, centre.mY};
                const double width = rect.mMaxX - rect.mMinX, depth = rect.mMaxY - rect.mMinY;
                const int64_t lod = QxVenueDatabaseWriter::computeLabelLevel(room);
                // On top of a raised room.
                const double top = room.mHeight > 0.0 ? room.mHeight : surface;
                ++place;
                std::string outline;
                // Only the outer ring is stored, as "x y" pairs with commas between them: "0 0,10
                // 0,10 4,0 4". Holes are left out, and a polygon without rings makes at() throw.
                for (const QxVenueDescription::Point& corner : room.mPolygon.mRings.at(0))
                    outline += (outline.empty() ? "" : ",") + number(corner.mX) + " " + number(corner.mY);
                const double cameraHeight = cameraFactor * 0.5 * std::hypot(width, depth);
                // Along the room's long axis, within the largest circle inside the room across it, and no
                // taller than a name needs to be.
                const Extent extent = measureRing(room.mPolygon.mRings.at(0));
                // A room of 10 by 4 gets a label 8 long and at most 3.2 thick, less if the maximum
                // height is lower. In an L-shaped room the box's thickness overstates the space,
                // so twice the circle's radius is the tighter bound.
                const double labelLength = (1.0 - 2.0 * kLabelMargin) * extent.mLength;
                const double labelThickness =
                    std::min(QxVenueDatabaseWriter::mscLabelMaxHeight,
                             (1.0 - 2.0 * kLabelMargin) * std::min(extent.mThickness, 2.0 * radius));
                const int64_t category = int64_t(room.mCategory) + 1;
                if (!poi.run({id, floorId, category, mVenue.getPlaceName(room)}) ||
                    !point.run({place, id, centre.mX, centre.mY, floor.mElevation + top, mHeading}) ||
                    !polygon.run({place, id, outline}) ||
                    !viewpoint.run(
                        {place, id, centre.mX, centre.mY, floor.mElevation + top + cameraHeight, mHeading}) ||
                    !label.run({place, id, floorId, lod, centre.mX, centre.mY, top, labelLength, labelThickness,
                                textColourOn(room.mColour),
                                QxVenueDatabaseWriter::computeLabelHeading(extent.mAngle, mHeading)}))
                    return false;
                // The other rows are already written at this point, so a place without an icon
                // only goes without its image row.
                const int icon = mVenue.getRoomIcon(room);
                if (icon < 0)
                    continue;
                // A shorter side of 2 would give 0.6 and is raised to 1, one of 10 gives 3, and
                // one of 20 would give 6 and is cut to 4.
                const double size = std::clamp(kIconShare * std::min(width, depth), kIconMin, kIconMax);
                // The icon sits above the label in y, by a quarter of the box's depth at most. In
                // an irregular room that could leave the open part, so the circle bounds it as
                // well: with depth 20, radius 2 and size 3 the shift is 2.5 instead of 5.
                if (!image.run({id, floorId, lod, mVenue.mIcons[size_t(icon)].mName, centre.mX,
                                centre.mY + std::min(0.25 * depth, 0.5 * radius + 0.5 * size), top, size, size}))
                    return false;
            }
        }
        return true;
    }

    // The places that are no rooms, after them: each floor and the site, its outline's outer ring a geofence
    // named after its layer; each building, its footprint a geofence on the site (without one, on its
    // ground floor) named after it; and "limits" on the site (or the first floor), the box around every
    // outline, where the camera may go, no geofence. Each with a point at its box's centre on its slab.
    bool writeRegions()
    {
        // Floors, buildings and the limits share the poiID key with the rooms' places, so their
        // IDs must all differ; a clash fails the insert and with it the whole database.
        Insert poi(mDb, "INSERT INTO pois (poiID, floorID, type, name, url) VALUES (?, ?, 0, ?, '')");
        Insert point(mDb,
                     "INSERT INTO points (ID, poiID, x, y, height, headingInDegrees) VALUES (?, ?, ?, ?, ?, ?)");
        Insert polygon(mDb, "INSERT INTO polygons (ID, poiID, points, isGeofence) VALUES (?, ?, ?, ?)");
        const std::vector<const Floor*> floors = mVenue.getFloors();
        // Compares addresses, so it must be given the very object that getFloors() points to. A
        // copy of a floor would get a number past the last one.
        const auto numberOf = [&floors](const Floor& floor) {
            return int64_t(std::find(floors.begin(), floors.end(), &floor) - floors.begin()) + 1;
        };
        // Takes a ring of at least one point, since the box starts from the first corner. An empty
        // name is replaced by the ID.
        const auto add = [&](const std::string& id, const Floor& floor, const std::string& name,
                             const std::vector<QxVenueDescription::Point>& ring, bool geofence) {
            QxVenueDescription::Rect box{ring[0].mX, ring[0].mY, ring[0].mX, ring[0].mY};
            std::string outline;
            for (const QxVenueDescription::Point& corner : ring) {
                box = {std::min(box.mMinX, corner.mX), std::min(box.mMinY, corner.mY),
                       std::max(box.mMaxX, corner.mX), std::max(box.mMaxY, corner.mY)};
                outline += (outline.empty() ? "" : ",") + number(corner.mX) + " " + number(corner.mY);
            }
            const Centre centre = centreOf(box);
            // Goes on from the last number of writePlaces, as points and polygons already hold
            // those IDs; starting again from 1 would break their primary keys.
            ++mPlaceCount;
            return poi.run({id, numberOf(floor), name.empty() ? id : name}) &&
                   point.run({mPlaceCount, id, centre.mX, centre.mY, floor.mElevation, mHeading}) &&
                   polygon.run({mPlaceCount, id, outline, int64_t(geofence ? 1 : 0)});
        };
        for (const Floor* floor : floors)
            if (!add(floor->mId, *floor, floor->mName, floor->mOutlinePolygon.mRings.at(0), true))
                return false;
        for (const QxVenueDescription::Building& building : mVenue.mBuildings) {
            const Floor& host = mVenue.mHasSite ? mVenue.mSite : building.getGroundFloor();
            if (!add(building.mId, host, building.mName, building.getFootprint().mRings.at(0), true))
                return false;
        }
        // Needs at least one floor to start from. Outlines from 0 to 50 and from -10 to 40 in x
        // give limits from -10 to 50; y goes the same way.
        QxVenueDescription::Rect limits = floors.front()->mOutline;
        for (const Floor* floor : floors)
            limits = {std::min(limits.mMinX, floor->mOutline.mMinX), std::min(limits.mMinY, floor->mOutline.mMinY),
                      std::max(limits.mMaxX, floor->mOutline.mMaxX),
                      std::max(limits.mMaxY, floor->mOutline.mMaxY)};
        const Floor& host = mVenue.mHasSite ? mVenue.mSite : *floors.front();
        return add(QxVenueDescription::mscLimitsPlaceId, host, QxVenueDescription::mscLimitsPlaceId,
                   QxVenueDescription::makeRectangle(limits).mRings[0], false);
    }

    // Links places to the triangles that draw them. A room gets one row for each of its pieces, so
    // it appears again in every tile and level where it is drawn. The row IDs are left for SQLite
    // to assign.
    bool writeShapes()
    {
        Insert shape(mDb, "INSERT INTO mapShapes (poiID, tileLevel, name, spatialReference) VALUES (?, ?, ?, ?)");
        const unsigned tileCount = QxQuadtreeLayout::getTileCount(mVenue.mTileDepth);
        std::vector<QxVenueTileBuilder::TileShape> shapes;
        for (const Floor* floor : mVenue.getFloors()) {
            const std::vector<std::string> ids = QxVenueDatabaseWriter::makePlaceIds(*floor);
            for (unsigned tile = 0; tile < tileCount; ++tile) {
                if (!mTiles.getTileShapes(*floor, tile, shapes))
                    continue;
                unsigned level = 0;
                mTiles.getTileRect(tile, &level);
                const std::string prefix = floor->mId + "/" + std::to_string(tile) + "/";
                for (const QxVenueTileBuilder::TileShape& piece : shapes) {
                    // The slab's marker is no room index, so it must be caught before mRooms is
                    // read with it.
                    if (piece.mRoom == QxVenueTileBuilder::TileShape::mscSlab)
                        continue;
                    const Room& room = floor->mRooms[piece.mRoom];
                    if (!room.isPlace())
                        continue;
                    // The room's run of triangles in its batch, which the tile shares with other rooms.
                    const std::string reference = prefix + std::to_string(piece.mElement) + "/" +
                                                  std::to_string(piece.mFirstIndex) + "-" +
                                                  std::to_string(piece.mLastIndex);
                    // A piece of floor "F1" in tile 5, element 2, with indexes 30 to 47 is stored
                    // as "F1/5/2/30-47". The level has its own column and is not part of the
                    // reference.
                    if (!shape.run({ids[piece.mRoom], int64_t(level), mVenue.getPlaceName(room), reference}))
                        return false;
                }
            }
        }
        return true;
    }

    // Node, edge, attribute and modality IDs: node and edge IDs are their indexes in the graph (the reader
    // takes them as slots from 0), attribute and modality IDs their number from 1.
    bool writeRouting()
    {
        // The graph joins places at the points in mPlacePoints, so writePlaces must have filled
        // them. The warnings are gathered before the inserts and remain in the caller's list even
        // if one of these fails.
        QxVenueRoutingGraph graph;
        graph.build(mVenue, mPlacePoints);
        if (mWarnings)
            warnUnreachable(mVenue, graph, *mWarnings);
        Insert attribute(mDb, "INSERT INTO attributes (ID, name) VALUES (?, ?)");
        for (int a = 0; a < QxVenueRoutingGraph::eAttributeCount; ++a)
            if (!attribute.run(
                    {int64_t(a) + 1, QxVenueRoutingGraph::getAttributeName(QxVenueRoutingGraph::Attribute(a))}))
                return false;
        // The IDs of single transitions follow directly after the fixed attributes in the same
        // table, so number t is eAttributeCount + 1 + t. The edges below add to the same base; a
        // new fixed attribute moves both.
        const int64_t firstTransitionAttribute = int64_t(QxVenueRoutingGraph::eAttributeCount) + 1;
        for (size_t t = 0; t < graph.mTransitionIds.size(); ++t)
            if (!attribute.run({firstTransitionAttribute + int64_t(t), graph.mTransitionIds[t]}))
                return false;
        Insert modality(mDb, "INSERT INTO modalities (ID, name) VALUES (?, ?)");
        for (int m = 0; m < QxVenueRoutingGraph::eModalityCount; ++m)
            if (!modality.run(
                    {int64_t(m) + 1, QxVenueRoutingGraph::getModalityName(QxVenueRoutingGraph::Modality(m))}))
                return false;

        Insert node(mDb, "INSERT INTO routingNodes (ID, x, y, z, floorID) VALUES (?, ?, ?, ?, ?)");
        Insert nodeAttribute(mDb, "INSERT INTO routingNodeAttributes (routingNodeID, attributeID) VALUES (?, ?)");
        for (size_t i = 0; i < graph.mNodes.size(); ++i) {
            const QxVenueRoutingGraph::Node& n = graph.mNodes[i];
            // The node's own ID starts at 0, but its floor is an index that needs the 1 added to
            // match the ID in "floors".
            if (!node.run({int64_t(i), n.mX, n.mY, n.mZ, int64_t(n.mFloor) + 1}))
                return false;
            // The flags are independent: a node gets one attribute row for each that is set, so
            // anything from none to three.
            const std::pair<bool, QxVenueRoutingGraph::Attribute> flags[] = {
                {n.mVirtual, QxVenueRoutingGraph::eVirtual},
                {n.mAccess, QxVenueRoutingGraph::eAccess},
                {n.mIntersection, QxVenueRoutingGraph::eIntersection}};
            for (const auto& [set, a] : flags)
                if (set && !nodeAttribute.run({int64_t(i), int64_t(a) + 1}))
                    return false;
        }
        Insert edge(mDb, "INSERT INTO routingEdges (ID, startNodeID, endNodeID, length) VALUES (?, ?, ?, ?)");
        Insert edgeAttribute(mDb, "INSERT INTO routingEdgeAttributes (edgeID, attributeID) VALUES (?, ?)");
        Insert edgeModality(mDb, "INSERT INTO routingEdgeModalities (edgeID, modalityID, time) VALUES (?, ?, ?)");
        for (size_t i = 0; i < graph.mEdges.size(); ++i) {
            const QxVenueRoutingGraph::Edge& e = graph.mEdges[i];
            // Each edge has exactly one modality row with its time, and up to two attribute rows:
            // its kind, if it has one, and the transition it belongs to, if that number is not
            // negative.
            if (!edge.run({int64_t(i), int64_t(e.mStart), int64_t(e.mEnd), e.mLength}) ||
                !edgeModality.run({int64_t(i), int64_t(e.mModality) + 1, e.mTime}))
                return false;
            if (e.mAttribute != QxVenueRoutingGraph::eNoAttribute &&
                !edgeAttribute.run({int64_t(i), int64_t(e.mAttribute) + 1}))
                return false;
            if (e.mTransitionId >= 0 &&
                !edgeAttribute.run({int64_t(i), firstTransitionAttribute + e.mTransitionId}))
                return false;
        }
        Insert link(mDb, "INSERT INTO poiRoutingNodes (poiID, routingNodeID) VALUES (?, ?)");
        for (const QxVenueRoutingGraph::PlaceLink& l : graph.mPlaceLinks)
            if (!link.run({l.mPlaceId, int64_t(l.mNode)}))
                return false;
        return true;
    }

    sqlite3* mDb;
    const QxVenueDescription& mVenue;
    // Degrees, every place's heading and its viewpoint's: the camera keeps its bearing along the venue's
    // main axis from place to place.
    double mHeading;
    // May be null, in which case the check for unreachable places is skipped.
    std::vector<std::string>* mWarnings;
    // Where each place stands (its label point), by floor and room, for its routing node.
    std::vector<std::vector<QxVenueDescription::Point>> mPlacePoints;
    // Places written so far: the number of the last one's point and polygon.
    int64_t mPlaceCount = 0;
    QxVenueTileBuilder mTiles;
    QxVenueGeometry mGeometry;
};

} // namespace

// Holds the versions that writeVersions stores, one row each. The routing tables have no entry and
// so no version row.
std::vector<std::pair<std::string, int>> QxVenueDatabaseWriter::getTableVersions()
{
    return {{"dataset", 1},     {"datasets", 1},  {"floors", 1},     {"pois", 2},
            {"points", 1},      {"polygons", 1},  {"viewpoints", 1}, {"ranges", 1},
            {"mapLabelBBs", 5}, {"mapImages", 3}, {"mapShapes", 1},  {"categories", 1}};
}

// Numbers the places of a floor from 1 and skips other rooms: on floor "F1" a place, a corridor
// that is none and another place give "F1.1", "" and "F1.2". Places, shapes and warnings all take
// their IDs from here and so agree. Adding or moving a place in mRooms renumbers those after it.
std::vector<std::string> QxVenueDatabaseWriter::makePlaceIds(const QxVenueDescription::Floor& floor)
{
    std::vector<std::string> ids(floor.mRooms.size());
    size_t places = 0;
    for (size_t r = 0; r < floor.mRooms.size(); ++r)
        if (floor.mRooms[r].isPlace())
            ids[r] = floor.mId + "." + std::to_string(++places);
    return ids;
}

// The axis counts counter-clockwise, hence the minus. A line can be read from either end, so half
// turns are dropped until the result lies within 90 degrees of the view: axis 30 gives -30 for a
// view at 0, but 150 for a view at 120.
double QxVenueDatabaseWriter::computeLabelHeading(double axis, double viewHeading)
{
    double turn = std::remainder(-axis - viewHeading, 180.0);
    // remainder() can return either end of its range, so +90 is folded to -90 and a line square to
    // the view always reads the same way, rounding noise included.
    if (turn >= 90.0 - 1e-9)
        turn -= 180.0;
    const double heading = std::round((viewHeading + turn) * 1e6) / 1e6;
    // Negative zero compares equal to zero, so this returns a plain 0 for both and keeps the
    // stored value the same.
    return heading == 0.0 ? 0.0 : heading;
}

// The longer side of the box decides: below 16 gives level 0, from 16 up to but not including 32
// level 1, and from 32 on level 2. A room of 10 by 20 is thus on level 1.
unsigned QxVenueDatabaseWriter::computeLabelLevel(const QxVenueDescription::Room& room)
{
    const double side = std::max(room.mRect.mMaxX - room.mRect.mMinX, room.mRect.mMaxY - room.mRect.mMinY);
    return side < 16.0 ? 0u : side < 32.0 ? 1u : 2u;
}

// Builds everything beside the target and only then takes its name, so a failure on the way leaves
// an earlier database at `path` as it was. `error` is set only when the result is false; warnings
// may be added either way.
bool QxVenueDatabaseWriter::write(const QxVenueDescription& venue, const std::string& path, std::string& error,
                                  std::vector<std::string>* warnings)
{
    const std::filesystem::path target(path);
    const std::filesystem::path partial(path + ".partial");
    std::error_code ignored;
    // A partial file left by an interrupted run must go first: the schema creates its tables
    // unconditionally and would fail on existing ones. That there is usually none is no error,
    // hence the ignored code.
    std::filesystem::remove(partial, ignored);

    sqlite3* db = nullptr;
    bool written =
        sqlite3_open_v2(partial.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    // One transaction without a journal: a failed write leaves only the partial file, which goes.
    written = written &&
              sqlite3_exec(db, "PRAGMA page_size=4096; PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    // The Writer is a temporary and each of its inserts is local to a method, so every statement
    // is finalized before the connection is closed.
    written = written && Writer(db, venue, warnings).writeAll() &&
              sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    // The message belongs to the connection and has to be read before closing it. SQLite usually
    // hands out a connection even when opening fails; without one it had no memory for it.
    if (!written)
        error = path + ": the map database could not be written: " + (db ? sqlite3_errmsg(db) : "out of memory");
    // Closed on failure as well, since a failed open can still leave a connection to release;
    // closing null does nothing. A close error is reported only if nothing failed earlier, so the
    // first message stays.
    if (sqlite3_close(db) != SQLITE_OK && written) {
        error = path + ": the map database could not be closed";
        written = false;
    }
    std::error_code failure;
    if (written) {
        // Done only after the close, when SQLite no longer holds the file. It replaces an existing
        // file at the target.
        std::filesystem::rename(partial, target, failure);
        if (failure) {
            error = path + ": cannot be written: " + failure.message();
            written = false;
        }
    }
    // Covers every way to fail, including a failed rename, so no partial file is left behind on
    // purpose.
    if (!written)
        std::filesystem::remove(partial, ignored);
    return written;
}
