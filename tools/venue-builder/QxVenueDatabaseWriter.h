#pragma once

#include "QxVenueDescription.h"

#include <string>
#include <utility>
#include <vector>

// Writes a venue's map database, the SQLite file of the bundle that holds its places. Every table the map
// reads is there, in the row layout of the newest version, and "tableVersions" lists that version:
// - "datasets": one dataset, the venue (ID 1, its name: the configuration's dataset);
// - "floors": one row per floor of QxVenueDescription::getFloors() (the site last), ID 1 upwards, named after
//   the floor's id (the name of its layer), with its height band: from mscFloorBandBelow under its slab to as
//   far under the next higher slab of its building (mscStoreyHeight above its own slab for the top floor and
//   the site), so that a position on or above the slab lies on that floor;
// - "categories": one row per category of the description, ID its number (1 upwards), its id, name and the
//   name of its icon's image (empty without one);
// - "pois": one place per room and per area of a place's kind (QxVenueDescription::Room::isPlace), its ID
//   makePlaceIds(), its floor, as type its category's number (0 without one), its name (the room's own,
//   empty when it has none: no name is made up for it) and no URL;
// - "points", "polygons", "viewpoints", "mapLabelBBs": one row per place, ID the place's number in
//   description order (1 upwards): the place's label point (a rectangle's centre; in another polygon the
//   centre of the largest circle inside it) on its top, the surface or a raised room's height (scene
//   coordinates); its outer ring as a geofence ("x y" corners as the description gives them, a rectangle's
//   counter-clockwise from the south-west, scene coordinates); a camera straight above it from where the
//   default field of view holds it, turned as the venue's start camera; a label box of priority 1 within it, along
//   the long side of the smallest rectangle around its outer ring at any angle (angleInDegrees the label's
//   heading, computeLabelHeading, so that the text reads left to right in the start view, or upwards), at
//   most mscLabelMaxHeight tall, centred on
//   the label point on its top in the floor's layer, its level of detail by its size (computeLabelLevel),
//   its text black or, on a dark room, white;
// - after the rooms' places, the places that are no rooms (type 0, no label, image, viewpoint or route): each
//   floor and the site, its ID the floor's id, its outline's outer ring a geofence; each building, its ID
//   the building's id, its footprint a geofence, on the site (without one, on its ground floor); and
//   QxVenueDescription::mscLimitsPlaceId on the site (else the first floor), the box around every outline,
//   no geofence: where the camera may go. Each has a point at its box's centre on its slab;
// - every point carries the heading of the venue's start camera (QxVenueFraming::getHeading), which the
//   map view's camera takes when it frames a place, so that the main axis runs across the screen;
// - "ranges": per floor, one visibility range per level of detail (mscLabelReach);
// - "mapImages": one image per place with an icon (its own, else its category's): the icon by name,
//   standing north of its label point (a quarter of a rectangle), with the place's level of detail;
// - "mapShapes": one row per place and tile of the floor's layer that draws a piece of it, the spatial
//   reference "<floor id>/<tile>/<element>/<first>-<last>" naming the batch and the positions of the
//   place's triangles in its index buffer (QxVenueTileBuilder::getTileShapes), with the tile's level and the
//   place's name beside it;
// - the routing tables "routingNodes" (with "floorID"), "routingNodeAttributes", "routingEdges",
//   "routingEdgeAttributes", "routingEdgeModalities", "attributes", "modalities" and "poiRoutingNodes": the
//   graph of the footpaths and connectors (QxVenueRoutingGraph), node and edge IDs their indexes from 0,
//   attribute and modality IDs their number from 1, each place linked to its "virtual" and its "access"
//   node. Their readers find columns by name and take no version, so "tableVersions" does not list them.
// Place-ID lookups have indexes. The file is written under a temporary name and renamed when complete, so a
// file at `path` is whole. The same description always gives the same bytes (with the same SQLite).
class QxVenueDatabaseWriter
{
public:
    // Metres under a slab where its floor's band begins.
    static constexpr double mscFloorBandBelow = 0.5;
    // Height of the top floor of a building: its band ends this far above its slab, less mscFloorBandBelow.
    static constexpr double mscStoreyHeight = 4.0;
    // Metres: the tallest label box. The engine fits a name's line into its box, so a hall's name would
    // otherwise stand as tall as the hall is deep.
    static constexpr double mscLabelMaxHeight = 4.0;
    // Camera distance at which a label of each level of detail is still shown (its range is 0 to this).
    static constexpr double mscLabelReach[] = {150.0, 300.0, 600.0};
    static constexpr unsigned mscLabelLevels = sizeof mscLabelReach / sizeof mscLabelReach[0];

    // Table name and version pairs, as "tableVersions" lists them. The dataset reader looks its version
    // up under "dataset", so the table is listed under that name as well as its own.
    static std::vector<std::pair<std::string, int>> getTableVersions();

    // False with a message naming the file when it cannot be written. With `warnings`, adds what the
    // venue's routing lacks, one line each: a floor of places without footpaths, a place no route reaches.
    static bool write(const QxVenueDescription& venue, const std::string& path, std::string& error,
                      std::vector<std::string>* warnings = nullptr);

    // The place ID of each room of the floor, by its index, empty for one that is no place: "<floor id>.<n>",
    // n counting the floor's places from 1 in description order (walls, doors and corridors are not
    // counted, so adding one leaves the IDs as they were). Unique, since a floor id holds no '.'.
    static std::vector<std::string> makePlaceIds(const QxVenueDescription::Floor& floor);
    // 0 for rooms whose longer side is under 16 m, 1 under 32 m, else 2: bigger rooms are named from farther.
    static unsigned computeLabelLevel(const QxVenueDescription::Room& room);
    // Degrees: the heading of a label along an axis `axis` degrees counter-clockwise from east, as the table's
    // version turns a label (clockwise, as the debug boxes show it), in [-90, 90) of the start view's heading
    // `viewHeading` (QxVenueFraming::getHeading): the text reads left to right in the start view, and upwards
    // when it stands square to it. To a millionth of a degree, no negative zero.
    static double computeLabelHeading(double axis, double viewHeading);
};
