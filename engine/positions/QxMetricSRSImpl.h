#pragma once

#include "foundation/QxMatrix.h"
#include "positions/QxPositionConverter.h"

namespace QxEngine {
class QxSRS;
}

// The converter of a metric system: its placement matrix puts the system's coordinates in the world. The
// owner keeps the matrix equal to that placement (identity for the scene system).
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

    // The placement: its linear part and translation; the bottom row stays (0, 0, 0, 1).
    const QxMatrix4f& getMatrix() const { return mMatrix; }
    void setMatrix(const QxMatrix4f& placement);
    // Computed when first asked after a change.
    const QxMatrix4f& getInverseMatrix() const;

private:
    QxMatrix4f mMatrix;
    // Cached: conversions into this system use it.
    mutable QxMatrix4f mInverseMatrix;
    mutable bool mIsInverseDirty = false;
    QxEngine::QxSRS* mOwner;
};
