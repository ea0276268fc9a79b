/*
 * Forwards the point's public calls to the implementation object that the factory attaches with
 * setPrivate, and keeps no state of its own. Each call fetches that object afresh and tests it for
 * null. Without one, getters return a fixed default, setters do nothing and calls that report
 * success return false.
 */
#include "objects/QxPoint.h"

#include "objects/QxMarker.h"
#include "objects/QxPointPrivate.h"

namespace Qx3DModule {

QxPoint::~QxPoint() = default;

// The cast is unchecked: attaching another kind of implementation would be undefined behaviour. A
// null pointer stays null through it, which is what the callers test for.
QxPointPrivate* QxPoint::getPointPrivate() const
{
    // Points are given point implementations only.
    return static_cast<QxPointPrivate*>(getPrivate());
}

unsigned QxPoint::getNbMarkers() const
{
    QxPointPrivate* point = getPointPrivate();
    return point ? point->getNbMarkers() : 0u;
}

// Null when the point has no implementation; what an index out of range gives is decided by the
// implementation.
QxEngine::QxRefPtr<QxMarker> QxPoint::editMarker(unsigned index) const
{
    QxPointPrivate* point = getPointPrivate();
    return point ? point->editMarker(index) : nullptr;
}

// The last argument is true here, whereas the factory passes false while it fills a point still
// being built. False also means that there is no implementation.
bool QxPoint::insertMarker(const QxMarkerDescriptor* descriptor, int index)
{
    QxPointPrivate* point = getPointPrivate();
    return point && point->insertMarker(descriptor, index, true);
}

bool QxPoint::removeMarker(int index)
{
    QxPointPrivate* point = getPointPrivate();
    return point && point->removeMarker(index, true);
}

QxEngine::QxAltitudeMode QxPoint::getAltitudeMode() const
{
    QxPointPrivate* point = getPointPrivate();
    return point ? point->getAltitudeMode() : QxEngine::eAbsolute;
}

void QxPoint::setAltitudeMode(const QxEngine::QxAltitudeMode& mode)
{
    if (QxPointPrivate* point = getPointPrivate())
        point->setAltitudeMode(mode);
}

QxEngine::QxAnchorMode QxPoint::getAnchorPosition() const
{
    QxPointPrivate* point = getPointPrivate();
    return point ? point->getAnchorPosition() : QxEngine::eBottom;
}

void QxPoint::setAnchorPosition(const QxEngine::QxAnchorMode& mode)
{
    if (QxPointPrivate* point = getPointPrivate())
        point->setAnchorPosition(mode);
}

float QxPoint::getGeometryConstantSizeDistance() const
{
    QxPointPrivate* point = getPointPrivate();
    return point ? point->getGeometryConstantSizeDistance() : 0.0f;
}

void QxPoint::setGeometryConstantSizeDistance(float distance)
{
    if (QxPointPrivate* point = getPointPrivate())
        point->setGeometryConstantSizeDistance(distance);
}

bool QxPoint::isForceFrontFaceEnabled() const
{
    QxPointPrivate* point = getPointPrivate();
    return point && point->isForceFrontFaceEnabled();
}

void QxPoint::setForceFrontFace(bool enabled)
{
    if (QxPointPrivate* point = getPointPrivate())
        point->setForceFrontFace(enabled);
}

// Returned by value, so changing the result leaves the point alone until it is passed to
// setOrientationConstraints.
QxEngine::QxOrientationConstraints QxPoint::getOrientationConstraints() const
{
    QxPointPrivate* point = getPointPrivate();
    return point ? point->getOrientationConstraints() : QxEngine::QxOrientationConstraints();
}

void QxPoint::setOrientationConstraints(const QxEngine::QxOrientationConstraints& constraints)
{
    if (QxPointPrivate* point = getPointPrivate())
        point->setOrientationConstraints(constraints);
}

// Unlike the other setters it reports whether the policy was taken, and false also covers a point
// without an implementation.
bool QxPoint::setSizePolicy(QxEngine::QxSizePolicy policy)
{
    QxPointPrivate* point = getPointPrivate();
    return point && point->setSizePolicy(policy);
}

QxEngine::QxSizePolicy QxPoint::getSizePolicy() const
{
    QxPointPrivate* point = getPointPrivate();
    return point ? point->getSizePolicy() : QxEngine::eConstantScale;
}

void QxPoint::getBoundingRect(float& width, float& height) const
{
    // Both outputs are written before the test, so the caller reads -1 by -1, never uninitialised
    // values, when there is no implementation.
    width = -1.0f;
    height = -1.0f;
    if (QxPointPrivate* point = getPointPrivate())
        point->getBoundingRect(width, height);
}

void QxPoint::setBoundingRect(float width, float height)
{
    if (QxPointPrivate* point = getPointPrivate())
        point->setBoundingRect(width, height);
}

} // namespace Qx3DModule
