#pragma once

#include "mapdata/QxMapLabelBBDAOV3.h"

// Label boxes of the table's versions 4 and 5: the centre layout of version 3 with the floor in place of
// the dataset: floorID and floorName, the name of the place's floor. The reader's own queries take both
// from the place's floor (no floor: 0 and empty), the box's own columns coming first in their rows.
class QxMapLabelBBDAOV4 : public QxMapLabelBBDAOV3
{
public:
    explicit QxMapLabelBBDAOV4(QxSQLiteDatabase* database);
};
