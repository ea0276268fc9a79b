#pragma once

#include "foundation/QxPositionConverter.h"
#include "scene/QxTransform.h"

namespace QxEngine {
class QxSRS;
}

// The converter of a metric system: its transform places the system's coordinates in the world. The
// owner keeps the transform equal to that placement (identity for the scene system).
class QxMetricSRSImpl : public QxPositionConverter
{
public:
    // The owner is not counted: it owns this converter.
    explicit QxMetricSRSImpl(QxEngine::QxSRS* owner);

    QxEngine::QxPosition convertTo(const QxPositionConverter& target,
                                   const QxEngine::QxPosition& p) const override;
    // Through the world, in single precision: the source's transform, then the inverse of this one.
    QxEngine::QxPosition convertFromMetric(const QxMetricSRSImpl& source,
                                           const QxEngine::QxPosition& p) const override;
    // Projected coordinates minus the projection's offsets, i.e. scene coordinates: this system's own
    // transform is not applied.
    QxEngine::QxPosition convertFromGeoReferenced(const QxGeoReferencedConverter& source,
                                                  const QxEngine::QxPosition& p) const override;

    QxMetricSRSImpl* asMetric() override { return this; }

    const QxTransform& getTransform() const { return mTransform; }
    QxTransform& editTransform() { return mTransform; }

private:
    // Mutable because the transform caches its inverse, which conversions into this system use.
    mutable QxTransform mTransform;
    QxEngine::QxSRS* mOwner;
};
