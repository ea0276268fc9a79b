#pragma once

#include "foundation/QxPosition.h"

class QxMetricSRSImpl;
class QxGeoReferencedConverter;

// What a spatial reference system does: converts positions from and to it. Owned by its QxSRS; not
// reference counted. Conversion is double-dispatched: source.convertTo(target, p) calls the target's
// convertFromMetric or convertFromGeoReferenced with the source, so every pair of kinds has one body.
// Results carry the target's SRS. Main thread only.
class QxPositionConverter
{
public:
    QxPositionConverter() = default;
    QxPositionConverter(const QxPositionConverter&) = delete;
    QxPositionConverter& operator=(const QxPositionConverter&) = delete;
    virtual ~QxPositionConverter() = default;

    virtual QxEngine::QxPosition convertTo(const QxPositionConverter& target,
                                           const QxEngine::QxPosition& p) const = 0;
    virtual QxEngine::QxPosition convertFromMetric(const QxMetricSRSImpl& source,
                                                   const QxEngine::QxPosition& p) const = 0;
    virtual QxEngine::QxPosition convertFromGeoReferenced(const QxGeoReferencedConverter& source,
                                                          const QxEngine::QxPosition& p) const = 0;

    virtual QxMetricSRSImpl* asMetric() { return nullptr; }
    virtual bool isGeoReferenced() const { return false; }
};
