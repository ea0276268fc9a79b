/*
 * Turns one elevation number into a view's shadow settings.
 */
#include "sdk/views/ZQRElevation.h"

#include "platform/views/View.h"

void ZQRElevation::setElevation(platform::View& view, float elevation)
{
    // Clipping would cut the shadow off, since it falls outside the bounds.
    view.setClipsToBounds(false);
    view.setShadowOffset(platform::Size{0.0, elevation > 0.0f ? 0.5 * elevation : 0.0});
    view.setShadowRadius(elevation);
    view.setShadowColor(platform::Color{0.31, 0.32, 0.31, 1.0});
    view.setShadowOpacity(0.9f);
}
