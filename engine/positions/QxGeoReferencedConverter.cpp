/*
 * Converts positions into a geo-referenced system by way of scene coordinates. Both convertFrom
 * methods end in fromScene, which runs this system's projection backwards. A metric position goes
 * in as it stands, while a geographic one is first projected with the projection of its source.
 */
#include "positions/QxGeoReferencedConverter.h"

#include "foundation/QxIProjectionXform.h"
#include "foundation/QxSRS.h"

#include <limits>

QxGeoReferencedConverter::QxGeoReferencedConverter(const QxIProjectionXform* projection, QxEngine::QxSRS* owner)
    : mProjection(projection), mOwner(owner)
{}

QxEngine::QxPosition QxGeoReferencedConverter::convertTo(const QxPositionConverter& target,
                                                         const QxEngine::QxPosition& p) const
{
    return target.convertFromGeoReferenced(*this, p);
}

QxEngine::QxPosition QxGeoReferencedConverter::fromScene(double x, double y, double z) const
{
    // Starting from NaN makes a missing projection show in the result instead of passing for a
    // point at the origin.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QxEngine::QxPosition result(nan, nan, nan, mOwner);
    // The projection takes latitude before longitude, whereas a position keeps longitude in its
    // first member, hence the swapped order.
    if (mProjection)
        mProjection->toLatLongHeight(&result.mYOrLatitude, &result.mXOrLongitude, &result.mZOrAltitude, true, true,
                                     x, y, z);
    return result;
}

QxEngine::QxPosition QxGeoReferencedConverter::convertFromMetric(const QxMetricSRSImpl&,
                                                                 const QxEngine::QxPosition& p) const
{
    return fromScene(p.mXOrLongitude, p.mYOrLatitude, p.mZOrAltitude);
}

QxEngine::QxPosition QxGeoReferencedConverter::convertFromGeoReferenced(const QxGeoReferencedConverter& source,
                                                                        const QxEngine::QxPosition& p) const
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double x = nan, y = nan, z = nan;
    if (source.mProjection)
        source.mProjection->toXYZ(&x, &y, &z, true, true, p.mYOrLatitude, p.mXOrLongitude, p.mZOrAltitude);
    return fromScene(x, y, z);
}
