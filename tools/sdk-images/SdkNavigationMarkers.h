#pragma once

typedef struct _cairo cairo_t;

// The followed route's pictures: the texture drawn along the route line (16 x 64 points, across by along),
// the 48-point maneuver markers that lie flat at the end of each instruction, pointing up the way the
// route arrives, and the 32 x 44 pins of the start, the waypoints and the end.
void trackBase(cairo_t* cr);
// One per maneuver type 1 to 16 (the engine's numbering); start, end and waypoint are pins.
template <int Type> void maneuverMarker(cairo_t* cr);
void drawManeuverMarker(cairo_t* cr, int type);

template <int Type> void maneuverMarker(cairo_t* cr)
{
    drawManeuverMarker(cr, Type);
}
