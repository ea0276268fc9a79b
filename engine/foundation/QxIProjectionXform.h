#pragma once

#include "foundation/QxVector.h"

namespace QxEngine {
class QxPosition;
}

// The projection between geographic coordinates (WGS84) and the projected coordinates of the dataset's
// coordinate system; scene coordinates are the projected ones minus a fixed offset. Angles are degrees
// when the flag says so, radians otherwise. The altitude passes through unchanged in both directions.
// A failure (invalid projection, a point the projection cannot take, non-finite input) writes NaN to
// every output and answers false.
class QxIProjectionXform
{
public:
    virtual ~QxIProjectionXform() = default;

    virtual bool isValid() const = 0;
    virtual bool toLatLongHeight(double* latitude, double* longitude, double* altitude, bool addOffset,
                                 bool toDegrees, double x, double y, double z) const = 0;
    virtual bool toXYZ(double* x, double* y, double* z, bool subtractOffset, bool fromDegrees, double latitude,
                       double longitude, double altitude) const = 0;
};

namespace QxEngine {

// Scene coordinates of a geographic position (degrees) as floats, true. Without a projection, or when it
// fails, out = (latitude, longitude, altitude) as they are, and false.
bool try2convertLatLongHeightToXYZ(const QxIProjectionXform* xform, const QxPosition& p, QxVector<3, float>& out);

} // namespace QxEngine
