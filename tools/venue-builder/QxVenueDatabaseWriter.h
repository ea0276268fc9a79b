#pragma once

#include "QxVenueDescription.h"

#include <string>
#include <utility>
#include <vector>

// Writes a venue's map database, the SQLite file of the bundle that holds its places. Every table the map
// reads is there, in the row layout of the newest version, and "tableVersions" lists that version:
// - "datasets": one dataset, the venue (ID 1, its name: the configuration's dataset);
// - "floors": one row per floor in description order, ID 1 upwards, named after the floor's id (the name of
//   its layer), with its height band: from mscFloorBandBelow under its slab to as far under the next higher
//   slab of its building (mscStoreyHeight above its own slab for the top floor), so that a position on or
//   above the slab lies on that floor;
// - "pois": one place per room, its ID makePlaceId(), its floor, type 0, the room's name and no URL;
// - "points", "polygons", "viewpoints", "mapLabelBBs": one row per place, ID the place's number in
//   description order (1 upwards): the room's centre at the height of its surface (scene coordinates);
//   its outline as a geofence ("x y" corners counter-clockwise from the south-west, scene coordinates); a
//   camera straight above the room from where the default field of view holds it; a label box of priority 1
//   within the room, along its longer side (angle 90 when the room is taller than wide), centred on it at
//   the height of its surface in the floor's layer, its level of detail by the room's size
//   (computeLabelLevel), its text black or, on a dark room, white;
// - "ranges": per floor, one visibility range per level of detail (mscLabelReach);
// - "mapImages": one image per room with an icon: the icon by name, standing at the room's
//   centre moved a quarter of the room north, with the room's level of detail;
// - "mapShapes": one row per room and tile of the floor's layer that draws a piece of it, the spatial
//   reference "<floor id>/<tile>/<element>" naming the visual (QxVenueTileBuilder::getTileRooms), with the
//   tile's level and the room's name beside it.
// Place-ID lookups have indexes. The file is written under a temporary name and renamed when complete, so a
// file at `path` is whole. The same description always gives the same bytes (with the same SQLite).
class QxVenueDatabaseWriter
{
public:
    // Metres under a slab where its floor's band begins.
    static constexpr double mscFloorBandBelow = 0.5;
    // Height of the top floor of a building: its band ends this far above its slab, less mscFloorBandBelow.
    static constexpr double mscStoreyHeight = 4.0;
    // Camera distance at which a label of each level of detail is still shown (its range is 0 to this).
    static constexpr double mscLabelReach[] = {150.0, 300.0, 600.0};
    static constexpr unsigned mscLabelLevels = sizeof mscLabelReach / sizeof mscLabelReach[0];

    // Table name and version pairs, as "tableVersions" lists them. The dataset reader looks its version
    // up under "dataset", so the table is listed under that name as well as its own.
    static std::vector<std::pair<std::string, int>> getTableVersions();

    // False with a message naming the file when it cannot be written.
    static bool write(const QxVenueDescription& venue, const std::string& path, std::string& error);

    // "<floor id>.<n>", n counting the floor's rooms from 1: unique, since a floor id holds no '.'.
    static std::string makePlaceId(const QxVenueDescription::Floor& floor, size_t roomIndex);
    // 0 for rooms whose longer side is under 16 m, 1 under 32 m, else 2: bigger rooms are named from farther.
    static unsigned computeLabelLevel(const QxVenueDescription::Room& room);
};
