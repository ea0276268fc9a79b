#pragma once

#include "foundation/QxReferenced.h"
#include "objects/QxVisibilityRamp.h"

#include <cstdint>

namespace Qx3DModule {

// What every geometry descriptor (points, lines) holds besides its own settings, with the defaults each
// derived descriptor's create() gives. The application fills a descriptor and passes it to the instance
// factory, which only reads it.
class QxGeometryDescriptor : public QxEngine::QxReferenced
{
public:
    ~QxGeometryDescriptor() override;

    // The ramp as the geometry keeps it (floats).
    QxEngine::QxVisibilityRamp getVisibilityRamp() const;

    // The visibility ramp, scene units; mFullyInvisible is also the distance by which layers place the
    // geometry.
    double mStartVisible = 2.0;
    double mFullyVisible = 5.0;
    double mStartInvisible = 3000.0;
    double mFullyInvisible = 5000.0;
    std::int32_t mZIndex = 0;
    bool mDrawOnTop = false;
    // Initial uniform scale.
    float mScale = 1.0f;
    // Whether a tap on the geometry is reported as a place selection; only for geometries with an ID.
    bool mNotifyPOISelectedOnClick = true;

protected:
    QxGeometryDescriptor() = default;
};

} // namespace Qx3DModule
