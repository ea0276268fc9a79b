/*
 * Forwards the calls on a geometry handle to the implementation behind it, which holds the state.
 * The methods reach it through getGeometryPrivate and test the result: without an implementation
 * the setters do nothing and the getters return a null layer, a default ramp or position, an empty
 * ID or false.
 */
#include "objects/QxIGeometry.h"

#include "geometry/QxGeometryPrivate.h"
#include "objects/QxIGeometryCallback.h"
#include "scene/QxEngineLayer.h"

namespace Qx3DModule {

QxIGeometry::~QxIGeometry()
{
    if (QxGeometryPrivate* geometry = getGeometryPrivate()) {
        // A copy, because getListeners returns a reference to the implementation's own vector and
        // removeListener is meant to change that vector while the loop runs.
        const std::vector<QxEngine::QxRefPtr<QxIGeometryCallback>> listeners = geometry->getListeners();
        for (const QxEngine::QxRefPtr<QxIGeometryCallback>& listener : listeners)
            removeListener(listener);
    }
}

// The cast is unchecked, so a handle holding another kind of implementation would give undefined
// behaviour. Null stays null.
QxGeometryPrivate* QxIGeometry::getGeometryPrivate() const
{
    // Geometries are given geometry implementations only.
    return static_cast<QxGeometryPrivate*>(getPrivate());
}

QxEngine::QxRefPtr<QxEngine::QxLayer> QxIGeometry::getLayer() const
{
    QxGeometryPrivate* geometry = getGeometryPrivate();
    return geometry ? geometry->getLayer() : nullptr;
}

void QxIGeometry::setLayer(QxEngine::QxRefPtr<QxEngine::QxLayer> layer, bool relabel)
{
    // With keepPosition false, a geometry taken out of a layer stays at its world position in the
    // scene instead of keeping its raw translation.
    if (QxGeometryPrivate* geometry = getGeometryPrivate())
        geometry->setLayer(layer.get(), relabel, false);
}

void QxIGeometry::addListener(QxEngine::QxRefPtr<QxIGeometryCallback> listener)
{
    if (QxGeometryPrivate* geometry = getGeometryPrivate())
        geometry->addListener(listener);
}

void QxIGeometry::removeListener(QxEngine::QxRefPtr<QxIGeometryCallback> listener)
{
    if (QxGeometryPrivate* geometry = getGeometryPrivate())
        geometry->removeListener(listener);
}

QxEngine::QxVisibilityRamp QxIGeometry::getVisibilityRamp() const
{
    QxGeometryPrivate* geometry = getGeometryPrivate();
    return geometry ? geometry->getVisibilityRamp() : QxEngine::QxVisibilityRamp();
}

void QxIGeometry::setVisibilityRamp(const QxEngine::QxVisibilityRamp& ramp)
{
    if (QxGeometryPrivate* geometry = getGeometryPrivate())
        geometry->setVisibilityRamp(ramp);
}

const std::string& QxIGeometry::getID() const
{
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none;
    QxGeometryPrivate* geometry = getGeometryPrivate();
    return geometry ? geometry->getID() : none;
}

bool QxIGeometry::getNotifyPOISelectedOnClick() const
{
    QxGeometryPrivate* geometry = getGeometryPrivate();
    return geometry && geometry->getNotifyPOISelectedOnClick();
}

void QxIGeometry::setNotifyPOISelectedOnClick(bool notify)
{
    if (QxGeometryPrivate* geometry = getGeometryPrivate())
        geometry->setNotifyPOISelectedOnClick(notify);
}

void QxIGeometry::getBoundingPositions(std::vector<QxEngine::QxPosition>& positions) const
{
    if (QxGeometryPrivate* geometry = getGeometryPrivate())
        geometry->getBoundingPositions(positions);
}

QxEngine::QxPosition QxIGeometry::getLocalPosition() const
{
    QxGeometryPrivate* geometry = getGeometryPrivate();
    return geometry ? geometry->getLocalPosition() : QxEngine::QxPosition();
}

void QxIGeometry::setLocalPosition(const QxEngine::QxPosition& position)
{
    if (QxGeometryPrivate* geometry = getGeometryPrivate())
        geometry->setLocalPosition(position);
}

} // namespace Qx3DModule
