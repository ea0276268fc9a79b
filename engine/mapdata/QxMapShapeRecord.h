#pragma once

#include <cstdint>
#include <string>

// One row of the map-shape table: the place (`poiID`) that a piece of a map layer (its spatial reference,
// optionally narrowed to a vertex range) draws. Fields a row does not carry keep their defaults; layout 1
// has no route ID. Nothing in the engine reads the two auxiliary fields; they are kept for the row's sake.
struct QxMapShapeRecord
{
    std::string mPoiID;
    uint32_t mRouteID = 0;
    uint32_t mAuxNumber = 0;
    std::string mAuxText;
    std::string mSpatialReference;
};
