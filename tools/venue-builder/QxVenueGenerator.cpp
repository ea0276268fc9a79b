/*
 * Fills a whole synthetic venue in one pass: a category for each entry of a fixed table, then the
 * buildings with their floors, rooms, corridor paths and connectors, and last the tile depth,
 * which is taken from the filled venue's root size. One random generator, seeded once, runs
 * through every building, so the order of the draws is part of the result. Room kinds are drawn by
 * weight from the table, whose index doubles as the category index. Paths and connectors take no
 * random numbers: both follow from the grid of cells and lie on its edges. The parameters are
 * checked before the venue is touched.
 */
#include "QxVenueGenerator.h"

#include "QxMapSymbols.h"
#include "QxVenueDescription.h"

#include <cmath>
#include <iterator>
#include <random>
#include <vector>

namespace {

using Colour = QxVenueDescription::Colour;

// One trade or service that a cell can hold. The generator turns each entry into a category and
// copies its colour and kind into the rooms drawn for it.
struct Kind
{
    // Serves twice: as the category's name and as the first word of a room's name.
    const char* mName;
    // An id of QxMapSymbols' table, for the category's icon; a category without an icon otherwise.
    const char* mCategory;
    Colour mColour;
    // Also decides the height: eRoom is raised, the other kinds are flat.
    QxVenueDescription::Kind mKind;
    // Out of the sum of all weights.
    unsigned mWeight;
};

// The order matters twice: a room's category is its kind's position here, and pickKind walks the
// weights in this order, so moving an entry changes the venue that a seed gives. The weights add
// up to 96, so Fashion takes 30 of 96 rooms on average, a little under a third.
const Kind kKinds[] = {
    {"Fashion", "fashion", {0xd6, 0xa5, 0xc9, 0xff}, QxVenueDescription::eRoom, 30},
    {"Shoes", "shoes", {0xc9, 0xa5, 0xd6, 0xff}, QxVenueDescription::eRoom, 10},
    {"Electronics", "electronics", {0x9f, 0xb8, 0xd6, 0xff}, QxVenueDescription::eRoom, 8},
    {"Bookshop", "books", {0xc9, 0xb7, 0x9c, 0xff}, QxVenueDescription::eRoom, 6},
    {"Supermarket", "supermarket", {0x9c, 0xc5, 0xa1, 0xff}, QxVenueDescription::eRoom, 4},
    {"Cafe", "cafe", {0xe9, 0xb8, 0x72, 0xff}, QxVenueDescription::eRoom, 10},
    {"Restaurant", "restaurant", {0xf0, 0xc2, 0x7a, 0xff}, QxVenueDescription::eRoom, 10},
    {"Pharmacy", "pharmacy", {0xa9, 0xcf, 0x8f, 0xff}, QxVenueDescription::eRoom, 4},
    {"Toilets", "toilets", {0xa7, 0xc6, 0xda, 0xff}, QxVenueDescription::eToilets, 6},
    {"Stairs", "stairs", {0xc0, 0xc0, 0xc0, 0xff}, QxVenueDescription::eStairs, 4},
    {"Lift", "lift", {0xb8, 0xc4, 0xd0, 0xff}, QxVenueDescription::eLift, 2},
    {"Service", "information", {0x5a, 0x4a, 0x80, 0xff}, QxVenueDescription::eRoom, 2},
};

// Walls of a room keep this far from its cell's edges (half a corridor), metres.
constexpr double kCorridor = 1.0;
// Rooms are between these sizes along each axis, in steps of kStep.
constexpr double kMinRoom = 6.0;
// A half is exact in binary, so the divisions by it below come out whole before they are truncated
// to a count. A step such as 0.1 could fall just short of a whole number and lose the last
// position.
constexpr double kStep = 0.5;
// The slab reaches this far past the grid.
constexpr double kBorder = 4.0;
// Footpaths along the corridors have a point every this share of a cell, as a hand-drawn line of many
// points has: a graph of some 16,000 nodes a floor of 1,000 rooms.
constexpr unsigned kPathPointsPerCell = 7;

// Uniform in [0, count) from raw 32-bit numbers, the same on every platform.
class Random
{
public:
    // The seed is the only source of randomness: no clock or device is read.
    explicit Random(uint32_t seed) : mEngine(seed) {}
    // The upper half of a 64-bit product, that is raw * count / 2^32 rounded down. A raw value of
    // 0x80000000 with a count of 96 gives 48. The widening to 64 bits must come before the
    // multiplication, or the product would wrap. One raw number is used up per call, even for a
    // count of 1.
    unsigned below(unsigned count) { return static_cast<unsigned>((uint64_t(mEngine()) * count) >> 32); }

private:
    // Puts out 32 bits a call, which the shift in below() relies on.
    std::mt19937 mEngine;
};

// Draws an index into kKinds with a chance proportional to its weight, using a single random
// number.
size_t pickKind(Random& random)
{
    unsigned total = 0;
    for (const Kind& kind : kKinds)
        total += kind.mWeight;
    // Of 96, a pick of 35 is not below Fashion's 30, leaves 5, and 5 is below the 10 of Shoes, so
    // the result is index 1.
    unsigned pick = random.below(total);
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        if (pick < kKinds[i].mWeight)
            return i;
        pick -= kKinds[i].mWeight;
    }
    // Not reached, since the pick is below the sum of the weights that the loop takes off; it only
    // gives every path a value.
    return 0;
}

// Pads with zeros on the left so that names sort in number order: 7 at width 2 gives "07". A
// longer number is kept whole, as 123 at width 2; the comparison also keeps the unsigned
// difference from wrapping.
std::string padded(unsigned value, size_t width)
{
    std::string text = std::to_string(value);
    return std::string(width > text.size() ? width - text.size() : 0, '0') + text;
}

// The corridors' centre lines, along every edge of every cell, each a line across the whole grid.
std::vector<std::vector<QxVenueDescription::Point>> makeCorridorPaths(double left, double bottom, unsigned columns,
                                                                      unsigned rows)
{
    // 14 m over 7 points is exactly 2 m, so every seventh point falls on a cell corner with the
    // same coordinates that the crossing line and the connectors have there.
    const double step = QxVenueGenerator::mscCellSize / kPathPointsPerCell;
    std::vector<std::vector<QxVenueDescription::Point>> paths;
    // One line more than there are cells, as the outer edges count too: 32 columns give 33 lines
    // from south to north.
    for (unsigned c = 0; c <= columns; ++c) {
        std::vector<QxVenueDescription::Point> line;
        // The end is included, so that the line reaches the far edge: 32 rows give 225 points over
        // 448 m.
        for (unsigned i = 0; i <= rows * kPathPointsPerCell; ++i)
            line.push_back({left + c * QxVenueGenerator::mscCellSize, bottom + i * step});
        paths.push_back(std::move(line));
    }
    for (unsigned r = 0; r <= rows; ++r) {
        std::vector<QxVenueDescription::Point> line;
        for (unsigned i = 0; i <= columns * kPathPointsPerCell; ++i)
            line.push_back({left + i * step, bottom + r * QxVenueGenerator::mscCellSize});
        paths.push_back(std::move(line));
    }
    return paths;
}

// Stairs at the grid's four corners, a lift at its middle and a pair of escalators (up, down) beside it,
// each through every floor of the building whose floors start at `firstFloor` of the venue's, standing where
// corridors cross. None in a building of one floor.
void addConnectors(std::vector<QxVenueDescription::Connector>& connectors, size_t firstFloor, unsigned floors,
                   double left, double bottom, unsigned columns, unsigned rows)
{
    // A connector needs two stops to lead anywhere.
    if (floors < 2)
        return;
    // The corner of cells at column line c and row line r, computed as makeCorridorPaths does so
    // that connectors stand exactly on path points.
    const auto at = [&](unsigned c, unsigned r) {
        return QxVenueDescription::Point{left + c * QxVenueGenerator::mscCellSize,
                                         bottom + r * QxVenueGenerator::mscCellSize};
    };
    // Stops are indices into the venue's floors, not levels. Their order carries the direction:
    // for three floors from index 20, an upward connector lists 20, 21, 22 and a downward one 22,
    // 21, 20.
    const auto add = [&](QxVenueDescription::ConnectorKind kind, QxVenueDescription::Point point, bool down) {
        QxVenueDescription::Connector connector;
        connector.mKind = kind;
        for (unsigned f = 0; f < floors; ++f)
            connector.mStops.push_back({firstFloor + (down ? floors - 1 - f : f), point});
        connectors.push_back(std::move(connector));
    };
    for (const auto& corner : {at(0, 0), at(columns, 0), at(columns, rows), at(0, rows)})
        add(QxVenueDescription::eConnectorStairs, corner, false);
    add(QxVenueDescription::eConnectorLift, at(columns / 2, rows / 2), false);
    // One line past the middle still lies on the grid, even for a single column: 1 / 2 + 1 is 1,
    // the last line.
    add(QxVenueDescription::eConnectorEscalator, at(columns / 2 + 1, rows / 2), false);
    add(QxVenueDescription::eConnectorEscalator, at(columns / 2, rows / 2 + 1), true);
}

} // namespace

// A parameter out of range returns before the venue is replaced, so the caller's venue stays as it
// was. A failure while drawing icons comes later and leaves a partly filled one.
bool QxVenueGenerator::generate(const Parameters& parameters, QxVenueDescription& venue, std::string& error)
{
    if (parameters.mFloors < 1 || parameters.mFloors > mscMaxFloors) {
        error = "the number of floors must lie within 1 to " + std::to_string(mscMaxFloors);
        return false;
    }
    if (parameters.mRoomsPerFloor < 1 || parameters.mRoomsPerFloor > mscMaxRoomsPerFloor) {
        error = "the number of rooms per floor must lie within 1 to " + std::to_string(mscMaxRoomsPerFloor);
        return false;
    }
    if (parameters.mBuildings < 1 || parameters.mBuildings > mscMaxBuildings) {
        error = "the number of buildings must lie within 1 to " + std::to_string(mscMaxBuildings);
        return false;
    }
    venue = QxVenueDescription();
    venue.mName = "Generated Venue";
    venue.mMap.mName = venue.mName;
    venue.mMap.mHash = QxVenueDescription::makeDefaultMapHash(venue.mName);
    venue.mMap.mTimestamp = QxVenueDescription::mscDefaultTimestamp;
    venue.mAnchor = {47.3769, 8.5417, 408.0};
    // One category per kind, with the icon of its symbol.
    for (const Kind& kind : kKinds) {
        QxVenueDescription::Category category;
        category.mId = kind.mCategory;
        category.mName = kind.mName;
        category.mColour = kind.mColour;
        category.mHasColour = true;
        // A category unknown to the symbol table is still added, just without an icon set here.
        if (const QxMapSymbols::Entry* symbol = QxMapSymbols::findCategorySymbol(kind.mCategory)) {
            QxVenueDescription::Texture icon;
            icon.mName = kind.mCategory;
            icon.mBytes =
                QxMapSymbols::drawIcon(QxMapSymbols::getFolder(), symbol->mSymbol, symbol->mColour, error);
            // Empty bytes mean that the drawing failed; error was handed to drawIcon for the
            // message. The venue then holds only the categories made so far.
            if (icon.mBytes.empty())
                return false;
            // The index must be read before the push, while the size still equals the new icon's
            // position.
            category.mIcon = static_cast<int>(venue.mIcons.size());
            venue.mIcons.push_back(std::move(icon));
        }
        venue.mCategories.push_back(std::move(category));
    }

    const unsigned rooms = parameters.mRoomsPerFloor;
    // The smallest square that holds the rooms, less the rows left empty: 1000 rooms give 32
    // columns and 32 rows, the last with 8 rooms; 5 rooms give 3 columns and 2 rows.
    const unsigned columns = static_cast<unsigned>(std::ceil(std::sqrt(double(rooms))));
    const unsigned rows = (rooms + columns - 1) / columns;
    const double gridWidth = columns * mscCellSize, gridDepth = rows * mscCellSize;
    // Sizes that fit between the corridor margins: (14 - 2 - 6) / 0.5 + 1 is 13, from 6 to 12 m.
    const unsigned sizeSteps = static_cast<unsigned>((mscCellSize - 2.0 * kCorridor - kMinRoom) / kStep) + 1;
    // Floors count from 0, so the widest number is one less than their count: 100 floors still
    // need two digits, 101 need three. Rooms and buildings count from 1 and use the count itself.
    const size_t floorDigits = std::max<size_t>(2, std::to_string(parameters.mFloors - 1).size());
    const size_t roomDigits = std::to_string(rooms).size();
    // Buildings stand in a grid of their own, row by row from the south-west, the whole centred on the anchor.
    const unsigned buildingColumns = static_cast<unsigned>(std::ceil(std::sqrt(double(parameters.mBuildings))));
    const unsigned buildingRows = (parameters.mBuildings + buildingColumns - 1) / buildingColumns;
    // From centre to centre: 32 columns give 448 + 8 + 30 = 486 m, which leaves the gap between
    // the slabs, not between the grids.
    const double pitchX = gridWidth + 2.0 * kBorder + mscBuildingGap;
    const double pitchY = gridDepth + 2.0 * kBorder + mscBuildingGap;
    const size_t buildingDigits = std::max<size_t>(2, std::to_string(parameters.mBuildings).size());

    // Shared by all buildings rather than restarted for each, so they are alike in size but not in
    // their rooms.
    Random random(parameters.mSeed);
    for (unsigned b = 0; b < parameters.mBuildings; ++b) {
        // Column numbers are moved to lie evenly around zero: two columns stand at -0.5 and 0.5 of
        // the pitch. The cast to double keeps the unsigned remainder from wrapping below zero.
        const double centreX = (double(b % buildingColumns) - 0.5 * (buildingColumns - 1)) * pitchX;
        const double centreY = (double(b / buildingColumns) - 0.5 * (buildingRows - 1)) * pitchY;
        const double left = centreX - 0.5 * gridWidth, bottom = centreY - 0.5 * gridDepth;
        const QxVenueDescription::Rect outline = {left - kBorder, bottom - kBorder, left + gridWidth + kBorder,
                                                  bottom + gridDepth + kBorder};
        // One building keeps the names it always had; several are numbered from 1.
        const bool single = parameters.mBuildings == 1;
        const std::string prefix = single ? "" : "b" + padded(b + 1, buildingDigits) + "-";
        QxVenueDescription::Building building;
        building.mId = single ? "mall" : "b" + padded(b + 1, buildingDigits);
        building.mName = single ? "Shopping centre" : "Building " + std::to_string(b + 1);
        building.mShortName = single ? building.mName : std::to_string(b + 1);
        building.mOutline = outline;
        building.mOutlinePolygon = QxVenueDescription::makeRectangle(outline);
        for (unsigned f = 0; f < parameters.mFloors; ++f) {
            QxVenueDescription::Floor floor;
            floor.mId = prefix + "L" + padded(f, floorDigits);
            floor.mName = "Level " + std::to_string(f);
            floor.mShortName = std::to_string(f);
            floor.mLevel = f;
            floor.mElevation = f * mscStoreyHeight;
            floor.mOutline = outline;
            floor.mOutlinePolygon = QxVenueDescription::makeRectangle(outline);
            floor.mColour = {0xe4, 0xe1, 0xda, 0xff};
            floor.mRooms.reserve(rooms);
            for (unsigned r = 0; r < rooms; ++r) {
                // Each room takes five draws, always in this order: kind, width, depth, x, y. One
                // draw more or less, or two of them in one expression with no fixed order, would
                // change the rooms that a seed gives.
                const size_t kindIndex = pickKind(random);
                const Kind& kind = kKinds[kindIndex];
                const double width = kMinRoom + kStep * random.below(sizeSteps);
                const double depth = kMinRoom + kStep * random.below(sizeSteps);
                // Anywhere in its cell, off the corridors.
                const double cellX = left + (r % columns) * mscCellSize,
                             cellY = bottom + (r / columns) * mscCellSize;
                // The free space depends on the width just drawn: 8 m leaves (14 - 2 - 8) / 0.5 +
                // 1 = 9 positions, 12 m leaves one. The room's far side thus ends at least
                // kCorridor before the cell's edge.
                const double x =
                    cellX + kCorridor +
                    kStep * random.below(unsigned((mscCellSize - 2.0 * kCorridor - width) / kStep) + 1);
                const double y =
                    cellY + kCorridor +
                    kStep * random.below(unsigned((mscCellSize - 2.0 * kCorridor - depth) / kStep) + 1);
                QxVenueDescription::Room room;
                // The seventh room on level 0 of the second building, with 1000 rooms a floor, is
                // "Shoes 2.0-0007"; in a single building it is "Shoes 0-0007".
                room.mName = std::string(kind.mName) + " " + (single ? "" : std::to_string(b + 1) + ".") +
                             std::to_string(f) + "-" + padded(r + 1, roomDigits);
                room.mRect = {x, y, x + width, y + depth};
                room.mPolygon = QxVenueDescription::makeRectangle(room.mRect);
                room.mColour = kind.mColour;
                room.mKind = kind.mKind;
                // Valid because the categories were added one per kind, in the table's order.
                room.mCategory = static_cast<int>(kindIndex);
                // Goes by the kind, not the trade, so the "Service" rooms, of kind eRoom, are
                // raised too.
                room.mHeight = kind.mKind == QxVenueDescription::eRoom ? mscRoomHeight : 0.0;
                floor.mRooms.push_back(std::move(room));
            }
            floor.mPaths = makeCorridorPaths(left, bottom, columns, rows);
            building.mFloors.push_back(std::move(floor));
        }
        venue.mBuildings.push_back(std::move(building));
        // Every building has the same number of floors, so with 10 floors the third building's
        // start at index 20 of the venue's.
        addConnectors(venue.mConnectors, size_t(b) * parameters.mFloors, parameters.mFloors, left, bottom, columns,
                      rows);
    }

    // Asked only now that every building is in the venue.
    const double rootSize = venue.computeRootSize();
    venue.mTileDepth = 0;
    // Each level halves the tile: a root 500 m wide gives 62.5 at depth 3 and 31.25 at depth 4,
    // where it stops. A very large venue stops at mscMaxTileDepth instead, with deepest tiles
    // wider than mscDeepestTile.
    while (venue.mTileDepth < QxVenueDescription::mscMaxTileDepth &&
           rootSize / double(1u << venue.mTileDepth) > mscDeepestTile)
        ++venue.mTileDepth;
    return true;
}
