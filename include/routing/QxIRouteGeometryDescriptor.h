#pragma once

#include "foundation/QxReferenced.h"

#include <cstdint>
#include <list>
#include <string>

namespace Qx3DModule {
class QxLineDescriptor;
class QxPointDescriptor;
} // namespace Qx3DModule

namespace QxRoutingModule {

// What a route converter describes of one stretch of a route that stays on one floor with one modality: the
// line through it and the markers at its ends, for the 3D module's instance factory to make. A copy shares
// the descriptors.
struct QxIRouteGeometryDescriptor
{
    QxIRouteGeometryDescriptor();
    QxIRouteGeometryDescriptor(const QxIRouteGeometryDescriptor& other);
    QxIRouteGeometryDescriptor& operator=(const QxIRouteGeometryDescriptor& other);
    ~QxIRouteGeometryDescriptor();

    std::list<QxEngine::QxRefPtr<Qx3DModule::QxLineDescriptor>> mLines;
    std::list<QxEngine::QxRefPtr<Qx3DModule::QxPointDescriptor>> mPoints;
    // The layer of the stretch's floor.
    std::string mLayerName;
    std::string mModalityName;
    // The position, in the route request, of the destination that the stretch's leg reaches.
    int32_t mLegIndex = 0;
};

} // namespace QxRoutingModule
