#pragma once

#include "foundation/QxReferenced.h"

namespace Qx3DModule {

class QxIGeometry;

// What a geometry tells its listeners. Type 0, a tap on the geometry, is the only one the engine sends.
class QxIGeometryEvent
{
public:
    virtual ~QxIGeometryEvent() = default;

    virtual int getType() const = 0;
    // A new reference to the geometry that sent the event.
    virtual QxEngine::QxRefPtr<QxIGeometry> getGeometry() const = 0;
};

} // namespace Qx3DModule
