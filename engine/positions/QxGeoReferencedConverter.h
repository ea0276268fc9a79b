#pragma once

#include "positions/QxPositionConverter.h"

class QxIProjectionXform;

namespace QxEngine {
class QxSRS;
}

// The converter of a geo-referenced system, through the dataset's projection (scene coordinates are the
// projected ones minus the projection's offsets). Without a projection every conversion from or to it
// gives NaN coordinates, as a failed projection does.
class QxGeoReferencedConverter : public QxPositionConverter
{
public:
    // Neither is counted: the system owns this converter, and the projection must outlive the system
    // (the viewer keeps it while the dataset is selected).
    QxGeoReferencedConverter(const QxIProjectionXform* projection, QxEngine::QxSRS* owner);

    QxEngine::QxPosition convertTo(const QxPositionConverter& target,
                                   const QxEngine::QxPosition& p) const override;
    // The position is taken as scene coordinates; the source's transform is not applied.
    QxEngine::QxPosition convertFromMetric(const QxMetricSRSImpl& source,
                                           const QxEngine::QxPosition& p) const override;
    // Through the source projection's scene coordinates.
    QxEngine::QxPosition convertFromGeoReferenced(const QxGeoReferencedConverter& source,
                                                  const QxEngine::QxPosition& p) const override;

    bool isGeoReferenced() const override { return true; }

    const QxIProjectionXform* getProjection() const { return mProjection; }

private:
    // Scene coordinates to longitude, latitude and altitude in this system.
    QxEngine::QxPosition fromScene(double x, double y, double z) const;

    const QxIProjectionXform* mProjection;
    QxEngine::QxSRS* mOwner;
};
