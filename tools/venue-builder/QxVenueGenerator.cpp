#include "QxVenueGenerator.h"

#include "QxPngEncoder.h"
#include "QxVenueDescription.h"

#include <cmath>
#include <random>

namespace {

using Colour = QxVenueDescription::Colour;

struct Kind
{
    const char* mName;
    Colour mColour;
    // 0 none, 1 food, 2 service.
    int mIcon;
    // Out of the sum of all weights.
    unsigned mWeight;
};

const Kind kKinds[] = {
    {"Shop", {0x9c, 0xc5, 0xa1, 0xff}, 0, 30},       {"Fashion", {0xd6, 0xa5, 0xc9, 0xff}, 0, 20},
    {"Electronics", {0x9f, 0xb8, 0xd6, 0xff}, 0, 8}, {"Bookshop", {0xc9, 0xb7, 0x9c, 0xff}, 0, 6},
    {"Cafe", {0xe9, 0xb8, 0x72, 0xff}, 1, 10},       {"Restaurant", {0xf0, 0xc2, 0x7a, 0xff}, 1, 10},
    {"Pharmacy", {0xa9, 0xcf, 0x8f, 0xff}, 2, 4},    {"Toilets", {0xa7, 0xc6, 0xda, 0xff}, 2, 6},
    {"Stairs", {0xc0, 0xc0, 0xc0, 0xff}, 0, 4},      {"Service", {0x5a, 0x4a, 0x80, 0xff}, 2, 2},
};

// Walls of a room keep this far from its cell's edges (half a corridor), metres.
constexpr double kCorridor = 1.0;
// Rooms are between these sizes along each axis, in steps of kStep.
constexpr double kMinRoom = 6.0;
constexpr double kStep = 0.5;
// The slab reaches this far past the grid.
constexpr double kBorder = 4.0;

// Uniform in [0, count) from raw 32-bit numbers, the same on every platform.
class Random
{
public:
    explicit Random(uint32_t seed) : mEngine(seed) {}
    unsigned below(unsigned count) { return static_cast<unsigned>((uint64_t(mEngine()) * count) >> 32); }

private:
    std::mt19937 mEngine;
};

// A round badge: a disc of the colour in a white ring, on transparency.
std::vector<unsigned char> makeIcon(const Colour& colour)
{
    constexpr unsigned size = 32;
    std::vector<unsigned char> rgba(size * size * 4, 0);
    for (unsigned y = 0; y < size; ++y) {
        for (unsigned x = 0; x < size; ++x) {
            const double distance = std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0);
            unsigned char* pixel = &rgba[(y * size + x) * 4];
            if (distance < 12.0) {
                pixel[0] = colour.mRed;
                pixel[1] = colour.mGreen;
                pixel[2] = colour.mBlue;
                pixel[3] = 0xff;
            } else if (distance < 15.5) {
                pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0xff;
            }
        }
    }
    return QxPngEncoder::encode(size, size, rgba.data());
}

const Kind& pickKind(Random& random)
{
    unsigned total = 0;
    for (const Kind& kind : kKinds)
        total += kind.mWeight;
    unsigned pick = random.below(total);
    for (const Kind& kind : kKinds) {
        if (pick < kind.mWeight)
            return kind;
        pick -= kind.mWeight;
    }
    return kKinds[0];
}

std::string padded(unsigned value, size_t width)
{
    std::string text = std::to_string(value);
    return std::string(width > text.size() ? width - text.size() : 0, '0') + text;
}

} // namespace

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
    venue = QxVenueDescription();
    venue.mName = "Generated Venue";
    venue.mAnchor = {47.3769, 8.5417, 408.0};
    venue.mIcons = {{mscFoodIcon, "", makeIcon({0xd0, 0x60, 0x20, 0xff})},
                    {mscServiceIcon, "", makeIcon({0x20, 0x60, 0xc0, 0xff})}};

    const unsigned rooms = parameters.mRoomsPerFloor;
    const unsigned columns = static_cast<unsigned>(std::ceil(std::sqrt(double(rooms))));
    const unsigned rows = (rooms + columns - 1) / columns;
    const double gridWidth = columns * mscCellSize, gridDepth = rows * mscCellSize;
    const double left = -0.5 * gridWidth, bottom = -0.5 * gridDepth;
    const QxVenueDescription::Rect outline = {left - kBorder, bottom - kBorder, -left + kBorder,
                                              -bottom + kBorder};
    const unsigned sizeSteps = static_cast<unsigned>((mscCellSize - 2.0 * kCorridor - kMinRoom) / kStep) + 1;
    const size_t floorDigits = std::max<size_t>(2, std::to_string(parameters.mFloors - 1).size());
    const size_t roomDigits = std::to_string(rooms).size();

    Random random(parameters.mSeed);
    QxVenueDescription::Building building;
    building.mId = "mall";
    building.mName = "Shopping centre";
    for (unsigned f = 0; f < parameters.mFloors; ++f) {
        QxVenueDescription::Floor floor;
        floor.mId = "L" + padded(f, floorDigits);
        floor.mName = "Level " + std::to_string(f);
        floor.mElevation = f * mscStoreyHeight;
        floor.mOutline = outline;
        floor.mColour = {0xe4, 0xe1, 0xda, 0xff};
        floor.mRooms.reserve(rooms);
        for (unsigned r = 0; r < rooms; ++r) {
            const Kind& kind = pickKind(random);
            const double width = kMinRoom + kStep * random.below(sizeSteps);
            const double depth = kMinRoom + kStep * random.below(sizeSteps);
            // Anywhere in its cell, off the corridors.
            const double cellX = left + (r % columns) * mscCellSize, cellY = bottom + (r / columns) * mscCellSize;
            const double x = cellX + kCorridor +
                             kStep * random.below(unsigned((mscCellSize - 2.0 * kCorridor - width) / kStep) + 1);
            const double y = cellY + kCorridor +
                             kStep * random.below(unsigned((mscCellSize - 2.0 * kCorridor - depth) / kStep) + 1);
            QxVenueDescription::Room room;
            room.mName = std::string(kind.mName) + " " + std::to_string(f) + "-" + padded(r + 1, roomDigits);
            room.mRect = {x, y, x + width, y + depth};
            room.mColour = kind.mColour;
            room.mIcon = kind.mIcon - 1;
            floor.mRooms.push_back(std::move(room));
        }
        building.mFloors.push_back(std::move(floor));
    }
    venue.mBuildings.push_back(std::move(building));

    const double rootSize = venue.computeRootSize();
    venue.mTileDepth = 0;
    while (venue.mTileDepth < QxVenueDescription::mscMaxTileDepth &&
           rootSize / double(1u << venue.mTileDepth) > mscDeepestTile)
        ++venue.mTileDepth;
    return true;
}
