#include "SdkIconShapes.h"

#include "SdkNavigationMarkers.h"

#include <cairo.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

void background(cairo_t* cr, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, 0.0, 0.0, 1.0, alpha);
}
void foreground(cairo_t* cr, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, 0.0, 1.0, 0.0, alpha);
}
void stroke(cairo_t* cr, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, 1.0, 0.0, 0.0, alpha);
}

void circle(cairo_t* cr, double x, double y, double radius)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, radius, 0.0, 2.0 * kPi);
}

// The round button face of the 40-point buttons: a background disc with a stroke ring.
void buttonFace(cairo_t* cr)
{
    circle(cr, 20.0, 20.0, 18.5);
    background(cr);
    cairo_fill(cr);
    circle(cr, 20.0, 20.0, 18.5);
    stroke(cr);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

// The location arrow of the tracker button, pointing up and to the right.
void trackerArrowPath(cairo_t* cr)
{
    cairo_move_to(cr, 29.0, 11.0);
    cairo_line_to(cr, 21.0, 30.0);
    cairo_line_to(cr, 19.0, 21.0);
    cairo_line_to(cr, 10.0, 19.0);
    cairo_close_path(cr);
}

void compass(cairo_t* cr)
{
    buttonFace(cr);
    // The needle: the north half in the foreground, the south half in the stroke colour.
    cairo_move_to(cr, 20.0, 6.0);
    cairo_line_to(cr, 25.0, 20.0);
    cairo_line_to(cr, 15.0, 20.0);
    cairo_close_path(cr);
    foreground(cr);
    cairo_fill(cr);
    cairo_move_to(cr, 20.0, 34.0);
    cairo_line_to(cr, 25.0, 20.0);
    cairo_line_to(cr, 15.0, 20.0);
    cairo_close_path(cr);
    stroke(cr);
    cairo_fill(cr);
    circle(cr, 20.0, 20.0, 2.0);
    background(cr);
    cairo_fill(cr);
}

void trackerDisabled(cairo_t* cr)
{
    buttonFace(cr);
    trackerArrowPath(cr);
    stroke(cr);
    cairo_set_line_width(cr, 1.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void trackerEnabled(cairo_t* cr)
{
    buttonFace(cr);
    trackerArrowPath(cr);
    foreground(cr);
    cairo_fill(cr);
}

void trackerEnabledCustom(cairo_t* cr)
{
    trackerEnabled(cr);
    // A small dot: the position is the host's, not the device's.
    circle(cr, 29.5, 29.5, 3.0);
    stroke(cr);
    cairo_fill(cr);
}

void trackerEnabledFollow(cairo_t* cr)
{
    trackerEnabled(cr);
    // A ring: the camera follows the position.
    circle(cr, 20.0, 20.0, 15.0);
    foreground(cr);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

void trackerNoValidLocation(cairo_t* cr)
{
    trackerDisabled(cr);
    cairo_move_to(cr, 10.0, 10.0);
    cairo_line_to(cr, 30.0, 30.0);
    stroke(cr);
    cairo_set_line_width(cr, 2.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

void position(cairo_t* cr)
{
    circle(cr, 12.0, 12.0, 11.0);
    background(cr);
    cairo_fill(cr);
    circle(cr, 12.0, 12.0, 7.0);
    foreground(cr);
    cairo_fill(cr);
    circle(cr, 12.0, 12.0, 11.0);
    stroke(cr);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

void locationAccuracy(cairo_t* cr)
{
    circle(cr, 24.0, 24.0, 23.0);
    foreground(cr, 0.25);
    cairo_fill(cr);
    circle(cr, 24.0, 24.0, 23.0);
    stroke(cr, 0.6);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

void locationHeading(cairo_t* cr)
{
    // A cone opening upwards from the centre, fading outwards.
    cairo_pattern_t* fade = cairo_pattern_create_radial(24.0, 24.0, 0.0, 24.0, 24.0, 24.0);
    cairo_pattern_add_color_stop_rgba(fade, 0.0, 0.0, 1.0, 0.0, 0.8);
    cairo_pattern_add_color_stop_rgba(fade, 1.0, 0.0, 1.0, 0.0, 0.0);
    cairo_move_to(cr, 24.0, 24.0);
    cairo_arc(cr, 24.0, 24.0, 24.0, -kPi / 2.0 - kPi / 6.0, -kPi / 2.0 + kPi / 6.0);
    cairo_close_path(cr);
    cairo_set_source(cr, fade);
    cairo_fill(cr);
    cairo_pattern_destroy(fade);
}

// The 32 x 44 pin: a disc over a point at the bottom middle.
void pinPath(cairo_t* cr)
{
    const double cx = 16.0;
    const double cy = 15.0;
    const double radius = 14.0;
    cairo_move_to(cr, cx, 42.5);
    cairo_arc(cr, cx, cy, radius, kPi * 0.75, kPi * 2.25);
    cairo_close_path(cr);
}

void pin(cairo_t* cr, bool focused)
{
    pinPath(cr);
    if (focused)
        foreground(cr);
    else
        background(cr);
    cairo_fill(cr);
    pinPath(cr);
    stroke(cr);
    cairo_set_line_width(cr, 1.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void placeFocused(cairo_t* cr)
{
    pin(cr, false);
    circle(cr, 16.0, 15.0, 6.0);
    foreground(cr);
    cairo_fill(cr);
}

// A small building: a block with a pitched roof, in the pin's disc.
void buildingGlyph(cairo_t* cr)
{
    cairo_move_to(cr, 9.0, 14.0);
    cairo_line_to(cr, 16.0, 8.0);
    cairo_line_to(cr, 23.0, 14.0);
    cairo_line_to(cr, 21.0, 14.0);
    cairo_line_to(cr, 21.0, 22.0);
    cairo_line_to(cr, 11.0, 22.0);
    cairo_line_to(cr, 11.0, 14.0);
    cairo_close_path(cr);
}

void buildingNormal(cairo_t* cr)
{
    pin(cr, false);
    buildingGlyph(cr);
    foreground(cr);
    cairo_fill(cr);
}

void buildingFocused(cairo_t* cr)
{
    pin(cr, true);
    buildingGlyph(cr);
    background(cr);
    cairo_fill(cr);
}

// The magnifier of the search bar: a glass and its handle in the foreground on a background disc.
void search(cairo_t* cr)
{
    circle(cr, 20.0, 20.0, 18.5);
    background(cr);
    cairo_fill(cr);
    circle(cr, 17.5, 17.5, 7.0);
    foreground(cr);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    cairo_move_to(cr, 22.7, 22.7);
    cairo_line_to(cr, 29.0, 29.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 3.0);
    cairo_stroke(cr);
}

// The selector's forward button: an arrow pointing to the trailing side on the button face.
void arrowRight(cairo_t* cr)
{
    buttonFace(cr);
    cairo_move_to(cr, 11.0, 20.0);
    cairo_line_to(cr, 28.0, 20.0);
    cairo_move_to(cr, 21.0, 13.0);
    cairo_line_to(cr, 28.0, 20.0);
    cairo_line_to(cr, 21.0, 27.0);
    foreground(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 3.0);
    cairo_stroke(cr);
}

// What the closed selector shows when it has no name to show: a house on a disc.
void buildingMode(cairo_t* cr)
{
    circle(cr, 16.0, 16.0, 14.5);
    background(cr);
    cairo_fill(cr);
    cairo_translate(cr, 0.0, 1.0);
    buildingGlyph(cr);
    foreground(cr);
    cairo_fill(cr);
}

// The floor list's mark of the floor on show: a tick in the foreground on a background disc with a thin ring.
void checkmark(cairo_t* cr)
{
    circle(cr, 10.0, 10.0, 9.0);
    background(cr);
    cairo_fill_preserve(cr);
    stroke(cr);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    cairo_move_to(cr, 5.5, 10.5);
    cairo_line_to(cr, 8.5, 13.5);
    cairo_line_to(cr, 14.5, 6.5);
    foreground(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
}

// The floor-change bubble's icons: a bold arrow in the foreground colour and nothing else, so that it reads
// on the bubble's own fill as it slides through it.
void floorArrow(cairo_t* cr, bool up)
{
    const double tip = up ? 3.0 : 17.0, base = up ? 17.0 : 3.0, shoulder = up ? 10.0 : 10.0;
    cairo_move_to(cr, 10.0, base);
    cairo_line_to(cr, 10.0, tip);
    cairo_move_to(cr, 4.0, shoulder + (up ? -1.0 : 1.0));
    cairo_line_to(cr, 10.0, tip);
    cairo_line_to(cr, 16.0, shoulder + (up ? -1.0 : 1.0));
    foreground(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 3.0);
    cairo_stroke(cr);
}
void goUp(cairo_t* cr)
{
    floorArrow(cr, true);
}
void goDown(cairo_t* cr)
{
    floorArrow(cr, false);
}

// The search screen's back button: an arrow pointing to the leading edge.
void arrowLeft(cairo_t* cr)
{
    buttonFace(cr);
    cairo_move_to(cr, 29.0, 20.0);
    cairo_line_to(cr, 12.0, 20.0);
    cairo_move_to(cr, 19.0, 13.0);
    cairo_line_to(cr, 12.0, 20.0);
    cairo_line_to(cr, 19.0, 27.0);
    foreground(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 3.0);
    cairo_stroke(cr);
}

// A cross on the button face: what closes a chip or a card.
void closeCross(cairo_t* cr)
{
    buttonFace(cr);
    cairo_move_to(cr, 14.0, 14.0);
    cairo_line_to(cr, 26.0, 26.0);
    cairo_move_to(cr, 26.0, 14.0);
    cairo_line_to(cr, 14.0, 26.0);
    foreground(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 3.0);
    cairo_stroke(cr);
}

// The route editor's add row: a plus in the foreground on the round button face.
void plus(cairo_t* cr)
{
    buttonFace(cr);
    cairo_move_to(cr, 20.0, 12.0);
    cairo_line_to(cr, 20.0, 28.0);
    cairo_move_to(cr, 12.0, 20.0);
    cairo_line_to(cr, 28.0, 20.0);
    foreground(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 3.0);
    cairo_stroke(cr);
}

// The route editor's stops: the start a ring, a stop on the way a small dot, the end a flag, each in the
// foreground on the round button face.
void instructionStart(cairo_t* cr)
{
    buttonFace(cr);
    circle(cr, 20.0, 20.0, 7.0);
    foreground(cr);
    cairo_set_line_width(cr, 3.5);
    cairo_stroke(cr);
}

void instructionWaypoint(cairo_t* cr)
{
    buttonFace(cr);
    circle(cr, 20.0, 20.0, 5.0);
    foreground(cr);
    cairo_fill(cr);
}

void instructionEnd(cairo_t* cr)
{
    buttonFace(cr);
    cairo_move_to(cr, 15.0, 29.0);
    cairo_line_to(cr, 15.0, 11.0);
    foreground(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    cairo_move_to(cr, 15.0, 11.0);
    cairo_line_to(cr, 27.0, 15.0);
    cairo_line_to(cr, 15.0, 19.0);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// The place card's route button: a turn arrow in the foreground on a background disc with a stroke ring.
void navigation(cairo_t* cr)
{
    buttonFace(cr);
    cairo_move_to(cr, 15.0, 29.0);
    cairo_line_to(cr, 15.0, 21.0);
    cairo_line_to(cr, 24.0, 21.0);
    foreground(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 3.0);
    cairo_stroke(cr);
    cairo_move_to(cr, 23.0, 15.0);
    cairo_line_to(cr, 29.0, 21.0);
    cairo_line_to(cr, 23.0, 27.0);
    cairo_close_path(cr);
    cairo_fill(cr);
}

} // namespace

const std::vector<SdkIcon>& sdkIcons()
{
    static const std::vector<SdkIcon> icons = {
        {"icon_compass", 40, 40, compass},
        {"icon_location_tracker_disabled", 40, 40, trackerDisabled},
        {"icon_location_tracker_enabled", 40, 40, trackerEnabled},
        {"icon_location_tracker_enabled_custom", 40, 40, trackerEnabledCustom},
        {"icon_location_tracker_enabled_follow", 40, 40, trackerEnabledFollow},
        {"icon_location_tracker_no_valid_location", 40, 40, trackerNoValidLocation},
        {"marker_position", 24, 24, position},
        {"marker_location_accuracy", 48, 48, locationAccuracy},
        {"marker_location_heading", 48, 48, locationHeading},
        {"marker_place_focused", 32, 44, placeFocused},
        {"marker_building_normal", 32, 44, buildingNormal},
        {"marker_building_focused", 32, 44, buildingFocused},
        {"icon_search", 40, 40, search},
        {"icon_arrow_right", 40, 40, arrowRight},
        {"icon_building_mode_normal", 32, 32, buildingMode},
        {"icon_checkmark", 20, 20, checkmark},
        {"icon_instruction_go_up", 20, 20, goUp},
        {"icon_instruction_go_down", 20, 20, goDown},
        {"icon_arrow_left", 40, 40, arrowLeft},
        {"icon_close", 40, 40, closeCross},
        {"icon_navigation", 40, 40, navigation},
        {"icon_plus", 40, 40, plus},
        {"icon_instruction_start", 40, 40, instructionStart},
        {"icon_instruction_waypoint", 40, 40, instructionWaypoint},
        {"icon_instruction_end", 40, 40, instructionEnd},
        {"marker_track_base", 16, 64, trackBase},
        {"marker_instruction_go_straight", 48, 48, maneuverMarker<1>},
        {"marker_instruction_turn_gentle_right", 48, 48, maneuverMarker<2>},
        {"marker_instruction_turn_gentle_left", 48, 48, maneuverMarker<3>},
        {"marker_instruction_turn_right", 48, 48, maneuverMarker<4>},
        {"marker_instruction_turn_left", 48, 48, maneuverMarker<5>},
        {"marker_instruction_turn_sharp_right", 48, 48, maneuverMarker<6>},
        {"marker_instruction_turn_shart_left", 48, 48, maneuverMarker<7>},
        {"marker_instruction_uturn_right", 48, 48, maneuverMarker<8>},
        {"marker_instruction_uturn_left", 48, 48, maneuverMarker<9>},
        {"marker_instruction_start", 32, 44, maneuverMarker<10>},
        {"marker_instruction_end", 32, 44, maneuverMarker<11>},
        {"marker_instruction_go_up", 48, 48, maneuverMarker<12>},
        {"marker_instruction_go_down", 48, 48, maneuverMarker<13>},
        {"marker_instruction_change_modality", 48, 48, maneuverMarker<14>},
        {"marker_instruction_change_layer", 48, 48, maneuverMarker<15>},
        {"marker_instruction_waypoint", 32, 44, maneuverMarker<16>},
    };
    return icons;
}
