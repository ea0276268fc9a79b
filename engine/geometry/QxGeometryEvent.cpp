/*
 * Stores an event type with a counted reference to its geometry and hands both back unchanged.
 */
#include "geometry/QxGeometryEvent.h"

#include "objects/QxIGeometry.h"

QxGeometryEvent::QxGeometryEvent(int type, Qx3DModule::QxIGeometry* geometry) : mType(type), mGeometry(geometry) {}

QxGeometryEvent::~QxGeometryEvent() = default;

QxEngine::QxRefPtr<Qx3DModule::QxIGeometry> QxGeometryEvent::getGeometry() const
{
    return mGeometry;
}
