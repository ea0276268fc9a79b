/*
 * Draws the route texture and the maneuver markers with cairo, in points on a context the caller
 * has already scaled. drawManeuverMarker takes the type number, paints a pin or a round face first
 * and then the glyph over it, because later fills cover earlier ones. The small helpers share the
 * context's state: a colour or pen set by one stays in force for the next. The maneuverMarker
 * template in the header binds each type number into a plain function that the icon table can
 * point to.
 */
#include "SdkNavigationMarkers.h"

#include <cairo.h>

#include <cmath>
#include <initializer_list>

namespace {

constexpr double kPi = 3.14159265358979323846;

void background(cairo_t* cr)
{
    cairo_set_source_rgba(cr, 0.0, 0.0, 1.0, 1.0);
}
void foreground(cairo_t* cr)
{
    cairo_set_source_rgba(cr, 0.0, 1.0, 0.0, 1.0);
}
void stroke(cairo_t* cr)
{
    cairo_set_source_rgba(cr, 1.0, 0.0, 0.0, 1.0);
}

// Sets the pen only; the colour is whatever source was set last.
void roundLines(cairo_t* cr, double width)
{
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

// A filled arrow head at (x, y) pointing along `angle` (radians, 0 up the picture, clockwise).
void arrowHead(cairo_t* cr, double x, double y, double angle, double size)
{
    // The unit vector of the direction, with y growing downwards: angle 0 gives (0, -1), a quarter
    // turn gives (1, 0).
    const double dx = std::sin(angle);
    const double dy = -std::cos(angle);
    // The tip lies size ahead of (x, y), the two base corners 0.2 size behind it and 0.8 size to
    // either side. Size 7 pointing up puts the tip at y - 7 and the corners at x ± 5.6, y + 1.4.
    // The fill uses the caller's colour.
    cairo_move_to(cr, x + dx * size, y + dy * size);
    cairo_line_to(cr, x - dx * size * 0.2 + dy * size * 0.8, y - dy * size * 0.2 - dx * size * 0.8);
    cairo_line_to(cr, x - dx * size * 0.2 - dy * size * 0.8, y - dy * size * 0.2 + dx * size * 0.8);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// The route arrives from the bottom to the centre and leaves at `degrees` (clockwise from straight on).
void turnArrow(cairo_t* cr, double degrees)
{
    const double angle = degrees * kPi / 180.0;
    const double length = 11.0;
    // The bend is the picture's centre. At 90 degrees the shaft ends at (35, 24) and the head's
    // tip at (42, 24), 18 from the centre and so inside the ring, whose inner edge is at 20.
    const double endX = 24.0 + std::sin(angle) * length;
    const double endY = 24.0 - std::cos(angle) * length;
    foreground(cr);
    roundLines(cr, 4.5);
    cairo_move_to(cr, 24.0, 40.0);
    cairo_line_to(cr, 24.0, 24.0);
    cairo_line_to(cr, endX, endY);
    cairo_stroke(cr);
    arrowHead(cr, endX, endY, angle, 7.0);
}

// Back the way it came, turning on the given side (1 right, -1 left).
void uTurnArrow(cairo_t* cr, double side)
{
    foreground(cr);
    roundLines(cr, 4.5);
    cairo_move_to(cr, 24.0 - side * 6.0, 40.0);
    cairo_line_to(cr, 24.0 - side * 6.0, 22.0);
    // Both arcs must pass over the top. cairo_arc only runs towards growing angles and would take
    // 0 to -pi through the bottom, so the left turn needs the negative variant.
    if (side > 0.0)
        cairo_arc(cr, 24.0, 22.0, 6.0, kPi, 2.0 * kPi);
    else
        cairo_arc_negative(cr, 24.0, 22.0, 6.0, 0.0, -kPi);
    cairo_line_to(cr, 24.0 + side * 6.0, 30.0);
    cairo_stroke(cr);
    arrowHead(cr, 24.0 + side * 6.0, 34.0, kPi, 7.0);
}

// Up or down a floor: an arrow over a floor line.
void floorArrow(cairo_t* cr, bool up)
{
    // The down values are the up values mirrored about the middle, 48 - y: the floor line moves
    // from 37 to 11 and the head from 13 to 35.
    foreground(cr);
    roundLines(cr, 4.5);
    cairo_move_to(cr, 14.0, up ? 37.0 : 11.0);
    cairo_line_to(cr, 34.0, up ? 37.0 : 11.0);
    cairo_stroke(cr);
    cairo_move_to(cr, 24.0, up ? 31.0 : 17.0);
    cairo_line_to(cr, 24.0, up ? 19.0 : 29.0);
    cairo_stroke(cr);
    arrowHead(cr, 24.0, up ? 13.0 : 35.0, up ? 0.0 : kPi, 7.0);
}

// Radius 21.5 plus half the 3-point ring reaches 23, which leaves one point free to the edge of
// the 48-point picture.
void markerFace(cairo_t* cr)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, 24.0, 24.0, 21.5, 0.0, 2.0 * kPi);
    background(cr);
    cairo_fill_preserve(cr);
    stroke(cr);
    cairo_set_line_width(cr, 3.0);
    cairo_stroke(cr);
}

// The 32 x 44 pin of the route's stops, its glyph drawn by the caller in the disc around (16, 15).
void pinFace(cairo_t* cr)
{
    cairo_move_to(cr, 16.0, 42.5);
    // The arc runs from 135 to 405 degrees over the top, leaving the bottom quarter open. Cairo
    // joins the point to the arc's start with a line, and closing the path draws the other side.
    cairo_arc(cr, 16.0, 15.0, 14.0, kPi * 0.75, kPi * 2.25);
    cairo_close_path(cr);
    background(cr);
    cairo_fill_preserve(cr);
    stroke(cr);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
}

} // namespace

void trackBase(cairo_t* cr)
{
    cairo_rectangle(cr, 0.0, 0.0, 16.0, 64.0);
    background(cr);
    cairo_fill(cr);
    // The two edge stripes, 0 to 2.5 and 13.5 to 16, leave 11 points between them for the chevron.
    cairo_rectangle(cr, 0.0, 0.0, 2.5, 64.0);
    cairo_rectangle(cr, 13.5, 0.0, 2.5, 64.0);
    stroke(cr);
    cairo_fill(cr);
    // A chevron pointing along the route.
    foreground(cr);
    roundLines(cr, 2.5);
    cairo_move_to(cr, 4.5, 38.0);
    cairo_line_to(cr, 8.0, 28.0);
    cairo_line_to(cr, 11.5, 38.0);
    cairo_stroke(cr);
}

// Expects a type from 1 to 16; a number without a case of its own falls through to the drawing for
// 15.
void drawManeuverMarker(cairo_t* cr, int type)
{
    // Start (10), end (11) and waypoint (16) are pins.
    if (type == 10 || type == 11 || type == 16) {
        pinFace(cr);
        foreground(cr);
        if (type == 10) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, 16.0, 15.0, 6.0, 0.0, 2.0 * kPi);
            cairo_fill(cr);
        } else if (type == 11) {
            // A flag.
            roundLines(cr, 2.5);
            cairo_move_to(cr, 11.0, 23.0);
            cairo_line_to(cr, 11.0, 7.0);
            cairo_stroke(cr);
            cairo_move_to(cr, 11.0, 7.0);
            cairo_line_to(cr, 22.0, 10.5);
            cairo_line_to(cr, 11.0, 14.0);
            cairo_close_path(cr);
            cairo_fill(cr);
        } else {
            cairo_new_sub_path(cr);
            cairo_arc(cr, 16.0, 15.0, 6.0, 0.0, 2.0 * kPi);
            roundLines(cr, 3.0);
            cairo_stroke(cr);
        }
        return;
    }
    markerFace(cr);
    switch (type) {
    case 1:
        turnArrow(cr, 0.0);
        break;
    case 2:
        turnArrow(cr, 45.0);
        break;
    case 3:
        turnArrow(cr, -45.0);
        break;
    case 4:
        turnArrow(cr, 90.0);
        break;
    case 5:
        turnArrow(cr, -90.0);
        break;
    case 6:
        turnArrow(cr, 135.0);
        break;
    case 7:
        turnArrow(cr, -135.0);
        break;
    case 8:
        uTurnArrow(cr, 1.0);
        break;
    case 9:
        uTurnArrow(cr, -1.0);
        break;
    case 12:
        floorArrow(cr, true);
        break;
    case 13:
        floorArrow(cr, false);
        break;
    case 14:
        // Two linked rings: one way of moving to another.
        foreground(cr);
        roundLines(cr, 3.5);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 19.0, 24.0, 7.0, 0.0, 2.0 * kPi);
        // Without a new sub-path, a line would join the first ring's end at (26, 24) to the
        // second's start at (36, 24).
        cairo_new_sub_path(cr);
        cairo_arc(cr, 29.0, 24.0, 7.0, 0.0, 2.0 * kPi);
        cairo_stroke(cr);
        break;
    default:
        // 15, another layer: two stacked floors.
        foreground(cr);
        roundLines(cr, 3.5);
        // y is the middle of a rhombus: 18 spans 13 to 23, and 30 spans 25 to 35.
        for (double y : {18.0, 30.0}) {
            cairo_move_to(cr, 12.0, y);
            cairo_line_to(cr, 24.0, y - 5.0);
            cairo_line_to(cr, 36.0, y);
            cairo_line_to(cr, 24.0, y + 5.0);
            cairo_close_path(cr);
            cairo_stroke(cr);
        }
        break;
    }
}
