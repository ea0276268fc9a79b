#pragma once

#include "mapdata/QxFloorDAO.h"
#include "mapdata/QxPoiDAO.h"
#include "mapdata/QxPointDAO.h"
#include "mapdata/QxPolygonDAO.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What the map databases read from the map database when a configuration is loaded, for the map module's
// questions about places: floors, outlines, centre points and pois, and the points and polygons of each
// place (IDs ascending within a place). Main thread only.
struct QxMapData
{
    std::map<uint32_t, QxFloorDAO::Floor> mFloors;
    std::map<uint32_t, QxPolygonDAO::Polygon> mPolygons;
    std::map<uint32_t, QxPointDAO::Point> mPoints;
    std::map<std::string, QxPoiDAO::Poi> mPois;
    std::map<std::string, std::vector<uint32_t>> mPointsByPlace;
    std::map<std::string, std::vector<uint32_t>> mPolygonsByPlace;

    // Forgets everything, so that a second map shows nothing of the first.
    void clear()
    {
        mFloors.clear();
        mPolygons.clear();
        mPoints.clear();
        mPois.clear();
        mPointsByPlace.clear();
        mPolygonsByPlace.clear();
    }
};
