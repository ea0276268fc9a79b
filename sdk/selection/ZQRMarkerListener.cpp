/*
 * Passes a geometry event on to the overlay as a bounce; the event itself is not read, so its kind
 * makes no difference.
 */
#include "sdk/selection/ZQRMarkerListener.h"

#include "sdk/selection/ZQRMarkerOverlay.h"

ZQRMarkerListener::ZQRMarkerListener(std::weak_ptr<ZQRMarkerOverlay> overlay) : mMarkerOverlay(std::move(overlay))
{}

ZQRMarkerListener::~ZQRMarkerListener() = default;

void ZQRMarkerListener::handleGeometryEvent(const Qx3DModule::QxIGeometryEvent&)
{
    if (const std::shared_ptr<ZQRMarkerOverlay> overlay = mMarkerOverlay.lock())
        overlay->bounce();
}
