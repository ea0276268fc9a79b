#pragma once

#include "QxVenueDescription.h"

#include <vector>

struct GEOSContextHandle_HS;

// The venue's polygon work, done by GEOS (its C API stays inside the source): polygons drawn by hand made
// valid, clipped to tiles, cut by others, triangulated for drawing, and a place for a label inside each.
// Polygons here are rings of metres in the venue's frame, the first ring the outer boundary, the others
// holes; what this class returns has its outer rings counter-clockwise and its holes clockwise, and no
// ring repeats its first point at the end.
//
// One instance per thread: it holds a GEOS context.
class QxVenueGeometry
{
public:
    using Point = QxVenueDescription::Point;
    using Polygon = QxVenueDescription::Polygon;
    using Rect = QxVenueDescription::Rect;

    // A rectangle at any angle: its centre, the angle of its longer side (radians from x towards y, in
    // (-pi/2, pi/2]) and its sides, the longer first (metres).
    struct OrientedRect
    {
        Point mCentre;
        double mAngle = 0.0;
        double mLength = 0.0;
        double mWidth = 0.0;
    };

    // Corners counter-clockwise seen from above.
    struct Triangle
    {
        Point mCorners[3];
    };

    QxVenueGeometry();
    ~QxVenueGeometry();
    QxVenueGeometry(const QxVenueGeometry&) = delete;
    QxVenueGeometry& operator=(const QxVenueGeometry&) = delete;

    // The polygon as a valid area: crossing edges and rings split where they cross, which may leave several
    // polygons; none when nothing of positive area remains (a ring of fewer than three distinct points,
    // all points on one line).
    std::vector<Polygon> repair(const Polygon& polygon) const;
    // The parts of a valid polygon inside the rectangle that have positive area.
    std::vector<Polygon> clip(const Polygon& polygon, const Rect& rect) const;
    // A valid polygon less the parts of others (valid too) that overlap it.
    std::vector<Polygon> subtract(const Polygon& polygon, const std::vector<const Polygon*>& cuts) const;
    // Constrained Delaunay triangulation of a valid polygon: the triangles cover it exactly, holes stay
    // empty, and every edge of its rings is an edge of a triangle.
    std::vector<Triangle> triangulate(const Polygon& polygon) const;
    // A point well inside a valid polygon, where its label goes: the centre of the largest circle inside it
    // (to a centimetre), with that circle's radius.
    Point findLabelPoint(const Polygon& polygon, double& radius) const;
    // The rectangle of least area around the points. Points on a line give a rectangle of no width along
    // it; a single point (or none) gives a rectangle of no size there (at the origin).
    OrientedRect computeMinimumRectangle(const std::vector<Point>& points) const;

    // Area of a polygon whose rings are oriented as above (outer less holes).
    static double computeArea(const Polygon& polygon);
    static Rect computeEnvelope(const Polygon& polygon);
    // Twice the signed area of a ring: positive when counter-clockwise.
    static double computeRingArea2(const std::vector<Point>& ring);

private:
    GEOSContextHandle_HS* mContext;
};
