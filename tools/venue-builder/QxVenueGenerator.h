#pragma once

#include <cstdint>
#include <string>

class QxVenueDescription;

// Makes large venues for benchmarks and scale tests, shopping centres of any size: buildings of floors
// mscStoreyHeight apart, each a square-ish grid of cells mscCellSize wide with a room of random size in
// each (shops of several trades mostly, then cafés, restaurants, services, stairs and lifts), corridors
// between them, the whole centred on the anchor. Rooms are in categories, which give their colour and their
// icon (the map symbol of the category, QxMapSymbols); shops and places to eat are raised mscRoomHeight,
// the others flat. Footpaths run along the corridors of the grid, and stairs, escalators and a lift join the
// floors where corridors cross, for a routing graph of over 150,000 nodes in a venue of 10 floors of 1,000
// rooms. The tile depth
// is the smallest that makes the deepest tiles at most mscDeepestTile wide. Random from the seed alone: the
// same parameters give the same venue on any platform (std::mt19937's numbers, which the standard fixes,
// mapped to ranges here rather than by the library's distributions, which it does not).
class QxVenueGenerator
{
public:
    struct Parameters
    {
        uint32_t mFloors = 10;
        uint32_t mRoomsPerFloor = 1000;
        uint32_t mSeed = 1;
        // Buildings alike in size, side by side in a grid mscBuildingGap apart; one alone keeps the ids "mall"
        // and "L00"..., several are "b01"... with floors "b01-L00"...
        uint32_t mBuildings = 1;
    };

    static constexpr unsigned mscMaxFloors = 200;
    static constexpr unsigned mscMaxBuildings = 400;
    // Metres between the slabs of neighbouring buildings.
    static constexpr double mscBuildingGap = 30.0;
    // A floor of this many rooms is some 4.4 km wide, well within a venue's reach.
    static constexpr unsigned mscMaxRoomsPerFloor = 100000;
    static constexpr double mscCellSize = 14.0;
    static constexpr double mscStoreyHeight = 5.0;
    static constexpr double mscDeepestTile = 32.0;
    // Height of raised rooms, metres.
    static constexpr double mscRoomHeight = 0.6;

    // Replaces `venue`. False with a message when a parameter lies outside 1 to its maximum.
    static bool generate(const Parameters& parameters, QxVenueDescription& venue, std::string& error);
};
