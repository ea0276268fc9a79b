#pragma once

#include "foundation/QxReferenced.h"
#include "foundation/QxSRS.h"

namespace QxEngine {

// Three coordinates and the spatial reference system they are in. A null system means the
// geo-referenced system of the selected dataset. Value type, copied freely.
class QxPosition
{
public:
    QxPosition() = default;
    QxPosition(double xOrLongitude, double yOrLatitude, double zOrAltitude,
               const QxConstRefPtr<QxSRS>& srs = QxConstRefPtr<QxSRS>())
        : mSRS(srs), mXOrLongitude(xOrLongitude), mYOrLatitude(yOrLatitude), mZOrAltitude(zOrAltitude)
    {}

    // Writes the coordinates and the system's address to the engine trace, under the label.
    void dump(const char* label) const;

    QxConstRefPtr<QxSRS> mSRS;
    // Metric systems: metres. Geo-referenced: degrees (WGS84) and metres of altitude.
    double mXOrLongitude = 0.0;
    double mYOrLatitude = 0.0;
    double mZOrAltitude = 0.0;
};

} // namespace QxEngine
