/*
 * Forwards a text marker's calls to the visual behind it, which holds the text, the attributes and
 * the label. Nothing is cached here, so the visual must be in place before any of these calls is
 * made.
 */
#include "objects/QxTextMarker.h"

#include "objects/QxTextMarkerVisual.h"
#include "scene/QxSpatial.h"

#include <cassert>

namespace Qx3DModule {

QxTextMarkerVisual* QxTextMarker::getVisual() const
{
    // Text markers are given text visuals only, before the application sees them.
    assert(getPrivate() && "a text marker is used before its point built it");
    return static_cast<QxTextMarkerVisual*>(getPrivate());
}

std::string QxTextMarker::getText() const
{
    return getVisual()->getText();
}

bool QxTextMarker::setText(const std::string& text)
{
    if (!getVisual()->setText(text))
        return false;
    // New text can change the label's extent, so the node's bound is marked stale. A refused text
    // has already returned above, leaving the bound as it was.
    if (QxSpatial* node = getVisual()->getTextNode())
        node->setBoundDirty(true, true);
    return true;
}

std::uint32_t QxTextMarker::getTextAttributes() const
{
    return getVisual()->getTextAttributes();
}

bool QxTextMarker::setTextAttributes(std::uint32_t attributes)
{
    return getVisual()->setTextAttributes(attributes);
}

QxEngine::QxColor QxTextMarker::getColor() const
{
    return getVisual()->getColor();
}

void QxTextMarker::setColor(const QxEngine::QxColor& color)
{
    getVisual()->setColor(color);
}

float QxTextMarker::getScale() const
{
    return getVisual()->getScale();
}

void QxTextMarker::setScale(float scale)
{
    getVisual()->setScale(scale);
}

} // namespace Qx3DModule
