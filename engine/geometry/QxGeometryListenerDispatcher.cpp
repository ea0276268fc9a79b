/*
 * Delivers a tap to the listeners that the geometry's implementation holds at the moment of the
 * call, so the dispatcher needs no list of its own.
 */
#include "geometry/QxGeometryListenerDispatcher.h"

#include "geometry/QxGeometryEvent.h"
#include "geometry/QxGeometryPrivate.h"
#include "objects/QxIGeometry.h"
#include "objects/QxIGeometryCallback.h"

#include <vector>

QxGeometryListenerDispatcher::QxGeometryListenerDispatcher(Qx3DModule::QxIGeometry* geometry) : mGeometry(geometry)
{}

QxGeometryListenerDispatcher::~QxGeometryListenerDispatcher() = default;

void QxGeometryListenerDispatcher::notify()
{
    if (!mGeometry || !mGeometry->getPrivate())
        return;
    // Geometries are given geometry implementations only.
    const auto* geometry = static_cast<const Qx3DModule::QxGeometryPrivate*>(mGeometry->getPrivate());
    const QxGeometryEvent event(0, mGeometry);
    // From here on only locals are used, so a listener may cause clearGeometry to run without
    // disturbing the loop.
    const std::vector<QxEngine::QxRefPtr<Qx3DModule::QxIGeometryCallback>> listeners = geometry->getListeners();
    for (const QxEngine::QxRefPtr<Qx3DModule::QxIGeometryCallback>& listener : listeners)
        listener->handleGeometryEvent(event);
}
