/*
 * Forwards the icon, scale and colour calls of the public marker to its visual and keeps no copy
 * of the values. The visual must be set before the first of these calls.
 */
#include "objects/QxIconMarker.h"

#include "objects/QxIconMarkerVisual.h"
#include "renderer/QxITexture.h"

#include <cassert>

namespace Qx3DModule {

QxIconMarkerVisual* QxIconMarker::getVisual() const
{
    // Icon markers are given icon visuals only, before the application sees them.
    assert(getPrivate() && "an icon marker is used before its point built it");
    // The cast is unchecked, so the implementation set on the marker has to be a
    // QxIconMarkerVisual.
    return static_cast<QxIconMarkerVisual*>(getPrivate());
}

const QxEngine::QxRefPtr<QxEngine::QxITexture>& QxIconMarker::getIcon() const
{
    // This refers to the visual's own member and must not outlive it.
    return getVisual()->getIcon();
}

bool QxIconMarker::setIcon(const QxEngine::QxRefPtr<QxEngine::QxITexture>& icon)
{
    return getVisual()->setIcon(icon);
}

float QxIconMarker::getScale() const
{
    return getVisual()->getScale();
}

void QxIconMarker::setScale(float scale)
{
    getVisual()->setScale(scale);
}

QxEngine::QxColor QxIconMarker::getColor() const
{
    return getVisual()->getColor();
}

void QxIconMarker::setColor(const QxEngine::QxColor& color)
{
    getVisual()->setColor(color);
}

} // namespace Qx3DModule
