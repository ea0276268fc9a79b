#pragma once

#include "scene/QxSpatialContext.h"

// The maximum distance at which a fading object is still visible, attached under "ramp"; the layer that
// places the object puts it under the host node of that distance. Shares its base's type record.
class QxRampContext : public QxSpatialContext
{
public:
    explicit QxRampContext(double ramp);

    double getRamp() const { return mRamp; }
    void setRamp(double ramp) { mRamp = ramp; }

    QxSpatialContext* clone() const override;
    void install(QxSpatial* spatial, const QxSpatialTag& tag) override;
    void uninstall(QxSpatial* spatial) override;
    const QxRampContext* asRampContext() const override { return this; }

private:
    double mRamp;
};
