#include "mapdata/QxMapLabelBBDAOV4.h"

// mapLabelBBs.* first: `pois` has columns of the same names (poiID, type) that must not shadow the box's.
QxMapLabelBBDAOV4::QxMapLabelBBDAOV4(QxSQLiteDatabase* database)
    : QxMapLabelBBDAOV3(database,
                        "SELECT mapLabelBBs.*, floors.ID AS floorID, floors.name AS floorName FROM mapLabelBBs "
                        "LEFT JOIN pois ON pois.poiID = mapLabelBBs.poiID "
                        "LEFT JOIN floors ON floors.ID = pois.floorID WHERE mapLabelBBs.poiID=?;",
                        "SELECT mapLabelBBs.*, floors.ID AS floorID, floors.name AS floorName FROM mapLabelBBs "
                        "LEFT JOIN pois ON pois.poiID = mapLabelBBs.poiID "
                        "LEFT JOIN floors ON floors.ID = pois.floorID WHERE mapLabelBBs.ID=?;",
                        "floorID", "floorName")
{}
