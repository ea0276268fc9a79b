/*
 * Converts positions into a metric system. One from another metric system goes through the world
 * by the two placement matrices, and one from a geo-referenced system comes straight from the
 * source's projection. Setting the matrix only marks the inverse as stale; the next conversion
 * that needs it computes it.
 */
#include "positions/QxMetricSRSImpl.h"

#include "foundation/QxIProjectionXform.h"
#include "foundation/QxSRS.h"
#include "positions/QxGeoReferencedConverter.h"

#include <limits>

QxMetricSRSImpl::QxMetricSRSImpl(QxEngine::QxSRS* owner) : mOwner(owner) {}

void QxMetricSRSImpl::setMatrix(const QxMatrix4f& placement)
{
    // Element 4 * column + row is column-major, so the translation sits at 12, 13 and 14. Rows
    // stop at 2, which leaves the bottom row at 3, 7, 11 and 15 untouched.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row)
            mMatrix[4 * column + row] = placement[4 * column + row];
    mIsInverseDirty = true;
}

const QxMatrix4f& QxMetricSRSImpl::getInverseMatrix() const
{
    if (mIsInverseDirty) {
        mInverseMatrix = mMatrix.inverse();
        mIsInverseDirty = false;
    }
    return mInverseMatrix;
}

QxEngine::QxPosition QxMetricSRSImpl::convertTo(const QxPositionConverter& target,
                                                const QxEngine::QxPosition& p) const
{
    return target.convertFromMetric(*this, p);
}

QxEngine::QxPosition QxMetricSRSImpl::convertFromMetric(const QxMetricSRSImpl& source,
                                                        const QxEngine::QxPosition& p) const
{
    const QxVector<4, float> v(float(p.mXOrLongitude), float(p.mYOrLatitude), float(p.mZOrAltitude), 1.0f);
    // With the source shifted by 10 along x and this system by 4, an x of 1 becomes 11 in the
    // world and 7 here.
    const QxVector<4, float> world = source.mMatrix * v;
    const QxVector<4, float> u = getInverseMatrix() * world;
    return QxEngine::QxPosition(u[0] / u[3], u[1] / u[3], u[2] / u[3], mOwner);
}

QxEngine::QxPosition QxMetricSRSImpl::convertFromGeoReferenced(const QxGeoReferencedConverter& source,
                                                               const QxEngine::QxPosition& p) const
{
    QxEngine::QxPosition result(0.0, 0.0, 0.0, mOwner);
    const QxIProjectionXform* projection = source.getProjection();
    if (!projection) {
        // Without a projection there is no way into the scene: the result is as unusable as a failed
        // projection's.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        result.mXOrLongitude = result.mYOrLatitude = result.mZOrAltitude = nan;
        return result;
    }
    // Latitude goes in before longitude, but the outputs are x, y, z and fill the members in their
    // own order.
    projection->toXYZ(&result.mXOrLongitude, &result.mYOrLatitude, &result.mZOrAltitude, true, true,
                      p.mYOrLatitude, p.mXOrLongitude, p.mZOrAltitude);
    return result;
}
