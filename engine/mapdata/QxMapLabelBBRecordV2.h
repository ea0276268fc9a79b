#pragma once

#include "mapdata/QxMapLabelBBRecord.h"

// A corner-given label box with the colour of its text: four bytes red, green, blue, alpha from the most
// significant byte down.
struct QxMapLabelBBRecordV2 : QxMapLabelBBRecord
{
    uint32_t mFontColor = 0;
};
