/*
 * Gives the base reader layout 1's queries and positions: without routeID, both auxiliary columns
 * sit one lower, at 2 and 3.
 */
#include "mapdata/QxMapShapeDAOV1.h"

QxMapShapeDAOV1::QxMapShapeDAOV1(QxSQLiteDatabase* database)
    : QxMapShapeDAO(
          database,
          {2, 3, nullptr, "SELECT COUNT(ID) FROM mapShapes;",
           "SELECT mapShapes.* FROM pois JOIN mapShapes ON pois.poiID=mapShapes.poiID WHERE mapShapes.ID=?;",
           "SELECT mapShapes.* FROM pois JOIN mapShapes ON pois.poiID=mapShapes.poiID "
           "WHERE mapShapes.poiID=?;"})
{}
