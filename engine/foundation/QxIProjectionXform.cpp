/*
 * Converts a geographic position to float scene coordinates, writing an output even on failure, so
 * callers must check the result to know which kind they got.
 */
#include "foundation/QxIProjectionXform.h"

#include "foundation/QxPosition.h"

namespace QxEngine {

bool try2convertLatLongHeightToXYZ(const QxIProjectionXform* xform, const QxPosition& p, QxVector<3, float>& out)
{
    double x = 0.0, y = 0.0, z = 0.0;
    if (xform && xform->toXYZ(&x, &y, &z, true, true, p.mYOrLatitude, p.mXOrLongitude, p.mZOrAltitude)) {
        out = QxVector<3, float>(float(x), float(y), float(z));
        return true;
    }
    out = QxVector<3, float>(float(p.mYOrLatitude), float(p.mXOrLongitude), float(p.mZOrAltitude));
    return false;
}

} // namespace QxEngine
