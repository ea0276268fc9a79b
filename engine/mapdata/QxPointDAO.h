#pragma once

#include "foundation/QxPosition.h"

#include <cstdint>
#include <map>
#include <string>

// Reader of the point positions attached to places (table `points`), chosen by the table's version.
class QxPointDAO
{
public:
    struct Point
    {
        uint32_t mID = 0;
        std::string mPoiID;
        // x and y from the table, z from its height, in the reference system the caller gives.
        QxEngine::QxPosition mPosition;
        double mHeadingInDegrees = 0.0;
    };

    QxPointDAO() = default;
    QxPointDAO(const QxPointDAO&) = delete;
    QxPointDAO& operator=(const QxPointDAO&) = delete;
    virtual ~QxPointDAO() = default;

    virtual bool isValid() const = 0;
    // Every row into `points` under its ID: a row replaces the fields of its ID's entry, entries no row
    // names stay. False, with the map unchanged, when the table cannot be read.
    virtual bool getPoints(std::map<uint32_t, Point>& points,
                           const QxEngine::QxConstRefPtr<QxEngine::QxSRS>& srs) = 0;
};
