#pragma once

#include "foundation/QxReferenced.h"

namespace Qx3DModule {

class QxIGeometryEvent;

// What the application implements to hear about taps on a geometry (QxIGeometry::addListener). Called on
// the main thread, during the engine's pick; the event's geometry may be kept beyond the call.
class QxIGeometryCallback : public QxEngine::QxReferenced
{
public:
    virtual void handleGeometryEvent(const QxIGeometryEvent& event) = 0;
};

} // namespace Qx3DModule
