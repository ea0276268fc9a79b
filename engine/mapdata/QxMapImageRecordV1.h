#pragma once

#include "mapdata/QxMapImageRecord.h"

#include <string>

// A map image as the map-image table of layout 1 gives it: the fields of layout 0, then the rotation in
// degrees and a name.
struct QxMapImageRecordV1 : QxMapImageRecord
{
    QxMapImageRecordV1() = default;
    // Every shared field copied; no rotation, no name.
    explicit QxMapImageRecordV1(const QxMapImageRecord& record) : QxMapImageRecord(record) {}

    double mAngle = 0.0;
    std::string mName;
};
