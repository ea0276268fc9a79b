/*
 * Hands polygon work to GEOS and brings the results back as plain rings. Input goes through
 * toGeos, one GEOS operation runs, and collectPolygons turns whatever comes out into polygons of
 * positive area with counter-clockwise outer rings and clockwise holes. The GEOS objects are held
 * by owning pointers that share the object's context and do not outlive the method that made them.
 * Failures are not thrown: GEOS reports them as null, which ends as an empty list or a fallback
 * value. The area and envelope functions work on the points alone, without GEOS.
 */
#include "QxVenueGeometry.h"

#include <geos_c.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <memory>

namespace {

using Point = QxVenueDescription::Point;
using Polygon = QxVenueDescription::Polygon;
using Ring = std::vector<Point>;

// Label points need not be finer than this, metres.
constexpr double kLabelTolerance = 0.01;

// Carries the context along, since GEOS needs it to free a geometry. A Geometry must therefore be
// gone before the context is finished.
struct GeometryDeleter
{
    GEOSContextHandle_t mContext;
    void operator()(GEOSGeometry* geometry) const { GEOSGeom_destroy_r(mContext, geometry); }
};
using Geometry = std::unique_ptr<GEOSGeometry, GeometryDeleter>;

// Takes over a geometry that a GEOS call returned. Null is allowed and gives an empty pointer,
// which the callers test as failure. Geometries that belong to a parent must not be passed here,
// or they would be freed twice.
Geometry own(GEOSContextHandle_t context, GEOSGeometry* geometry)
{
    return Geometry(geometry, GeometryDeleter{context});
}

// A closed GEOS ring from ours; null for fewer than three points.
GEOSGeometry* makeRing(GEOSContextHandle_t context, const Ring& ring)
{
    if (ring.size() < 3)
        return nullptr;
    std::vector<double> xy;
    xy.reserve(2 * (ring.size() + 1));
    for (const Point& point : ring) {
        xy.push_back(point.mX);
        xy.push_back(point.mY);
    }
    // GEOS takes a ring only when its last point equals its first, while ours leave the closing
    // point out: a triangle becomes four coordinates.
    xy.push_back(ring.front().mX);
    xy.push_back(ring.front().mY);
    GEOSCoordSequence* sequence =
        GEOSCoordSeq_copyFromBuffer_r(context, xy.data(), static_cast<unsigned>(xy.size() / 2), 0, 0);
    // The ring takes over the sequence, so it is not freed here.
    return sequence ? GEOSGeom_createLinearRing_r(context, sequence) : nullptr;
}

// Empty when there is no usable outer ring. A hole of fewer than three points is left out and the
// rest of the polygon kept.
Geometry toGeos(GEOSContextHandle_t context, const Polygon& polygon)
{
    if (polygon.mRings.empty())
        return own(context, nullptr);
    GEOSGeometry* shell = makeRing(context, polygon.mRings[0]);
    if (!shell)
        return own(context, nullptr);
    std::vector<GEOSGeometry*> holes;
    for (size_t i = 1; i < polygon.mRings.size(); ++i)
        if (GEOSGeometry* hole = makeRing(context, polygon.mRings[i]))
            holes.push_back(hole);
    // The polygon takes over the shell and the holes; only the array of pointers remains ours.
    return own(context,
               GEOSGeom_createPolygon_r(context, shell, holes.data(), static_cast<unsigned>(holes.size())));
}

// Our ring from a GEOS ring: the closing point dropped, oriented counter-clockwise or clockwise.
Ring fromGeosRing(GEOSContextHandle_t context, const GEOSGeometry* ring, bool counterClockwise)
{
    Ring out;
    const GEOSCoordSequence* sequence = GEOSGeom_getCoordSeq_r(context, ring);
    unsigned size = 0;
    // A closed triangle has four coordinates, so fewer cannot enclose an area.
    if (!sequence || !GEOSCoordSeq_getSize_r(context, sequence, &size) || size < 4)
        return out;
    std::vector<double> xy(2 * size);
    if (!GEOSCoordSeq_copyToBuffer_r(context, sequence, xy.data(), 0, 0))
        return out;
    // Stops one short to leave out the closing point: five coordinates give four corners.
    for (unsigned i = 0; i + 1 < size; ++i)
        out.push_back({xy[2 * i], xy[2 * i + 1]});
    // A positive doubled area means counter-clockwise. Reversing on a mismatch gives the direction
    // asked for, whichever way GEOS ordered the ring.
    if ((QxVenueGeometry::computeRingArea2(out) > 0.0) != counterClockwise)
        std::reverse(out.begin(), out.end());
    return out;
}

// Every polygon of positive area in a geometry of any type (polygon, multi-polygon, collection).
void collectPolygons(GEOSContextHandle_t context, const GEOSGeometry* geometry, std::vector<Polygon>& out)
{
    // Lets callers pass on the result of a failed operation without a test of their own.
    if (!geometry)
        return;
    const int type = GEOSGeomTypeId_r(context, geometry);
    if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
        const int count = GEOSGetNumGeometries_r(context, geometry);
        // The parts stay the property of the collection and are only read. The recursion handles
        // collections nested in collections.
        for (int i = 0; i < count; ++i)
            collectPolygons(context, GEOSGetGeometryN_r(context, geometry, i), out);
        return;
    }
    // Drops the points and lines that an intersection or a repair can leave beside the areas.
    if (type != GEOS_POLYGON || GEOSisEmpty_r(context, geometry))
        return;
    double area = 0.0;
    // Written as a negation so that a NaN area is dropped as well.
    if (!GEOSArea_r(context, geometry, &area) || !(area > 0.0))
        return;
    Polygon polygon;
    polygon.mRings.push_back(fromGeosRing(context, GEOSGetExteriorRing_r(context, geometry), true));
    // An error gives -1, and the loop then does not run.
    const int holes = GEOSGetNumInteriorRings_r(context, geometry);
    for (int i = 0; i < holes; ++i) {
        Ring hole = fromGeosRing(context, GEOSGetInteriorRingN_r(context, geometry, i), false);
        if (!hole.empty())
            polygon.mRings.push_back(std::move(hole));
    }
    // Guarantees callers an outer ring with at least three points; triangulate reads mRings[0]
    // without a test.
    if (polygon.mRings[0].size() >= 3)
        out.push_back(std::move(polygon));
}

// A null point gives false and leaves the output as it was, so the caller's fallback survives.
bool pointOf(GEOSContextHandle_t context, const GEOSGeometry* point, Point& out)
{
    return point && GEOSGeomGetX_r(context, point, &out.mX) && GEOSGeomGetY_r(context, point, &out.mY);
}

} // namespace

// A context of its own for each object, with no message handlers set, so errors show only in
// return values. The const methods use it too, so one object must not serve several threads at
// once.
QxVenueGeometry::QxVenueGeometry() : mContext(GEOS_init_r()) {}

QxVenueGeometry::~QxVenueGeometry()
{
    // No geometry is left by now: each one is local to a method, and results are returned as
    // copied points.
    GEOS_finish_r(mContext);
}

// Can give several polygons for one: a ring (0,0), (2,2), (2,0), (0,2) crosses itself at (1,1) and
// comes back as two triangles. An input without a usable outer ring gives none.
std::vector<QxVenueGeometry::Polygon> QxVenueGeometry::repair(const Polygon& polygon) const
{
    std::vector<Polygon> out;
    Geometry geometry = toGeos(mContext, polygon);
    if (!geometry)
        return out;
    // The check answers 1 for valid, 0 for invalid and 2 for an error, so an error also goes on to
    // the repair. A valid polygon still passes through collectPolygons, which sets the direction
    // of its rings.
    if (GEOSisValid_r(mContext, geometry.get()) == 1) {
        collectPolygons(mContext, geometry.get(), out);
        return out;
    }
    Geometry valid = own(mContext, GEOSMakeValid_r(mContext, geometry.get()));
    collectPolygons(mContext, valid.get(), out);
    return out;
}

// The envelope settles the cheap cases first, and GEOS is asked only for polygons that may cross
// the rectangle's edge.
std::vector<QxVenueGeometry::Polygon> QxVenueGeometry::clip(const Polygon& polygon, const Rect& rect) const
{
    std::vector<Polygon> out;
    const Rect envelope = computeEnvelope(polygon);
    // Equality counts as outside: a polygon that only touches the rectangle shares no area with
    // it.
    if (envelope.mMinX >= rect.mMaxX || envelope.mMaxX <= rect.mMinX || envelope.mMinY >= rect.mMaxY ||
        envelope.mMaxY <= rect.mMinY)
        return out;
    // Wholly inside: GEOS would give back the same rings.
    if (envelope.mMinX >= rect.mMinX && envelope.mMaxX <= rect.mMaxX && envelope.mMinY >= rect.mMinY &&
        envelope.mMaxY <= rect.mMaxY) {
        // Returned as given, so the rings keep the direction they came in; they do not pass
        // through collectPolygons.
        out.push_back(polygon);
        return out;
    }
    Geometry geometry = toGeos(mContext, polygon);
    Geometry box =
        own(mContext, GEOSGeom_createRectangle_r(mContext, rect.mMinX, rect.mMinY, rect.mMaxX, rect.mMaxY));
    if (!geometry || !box)
        return out;
    // A concave polygon can fall apart here: a U cut across its arms gives two pieces. GEOS can
    // fail on an invalid polygon, which gives an empty list.
    Geometry piece = own(mContext, GEOSIntersection_r(mContext, geometry.get(), box.get()));
    collectPolygons(mContext, piece.get(), out);
    return out;
}

std::vector<QxVenueGeometry::Polygon> QxVenueGeometry::subtract(const Polygon& polygon,
                                                                const std::vector<const Polygon*>& cuts) const
{
    // Holds what is left so far; each cut is taken from the remainder of the ones before.
    Geometry geometry = toGeos(mContext, polygon);
    for (const Polygon* cut : cuts) {
        Geometry other = toGeos(mContext, *cut);
        if (!geometry || !other)
            continue;
        Geometry rest = own(mContext, GEOSDifference_r(mContext, geometry.get(), other.get()));
        // If a difference fails, the remainder before it is kept and the other cuts still apply.
        if (rest)
            geometry = std::move(rest);
    }
    std::vector<Polygon> out;
    collectPolygons(mContext, geometry.get(), out);
    return out;
}

// Holes stay open and no corner is added: a square with a square hole has 8 corners and gives 8
// triangles. The order of the triangles is whatever GEOS returns.
std::vector<QxVenueGeometry::Triangle> QxVenueGeometry::triangulate(const Polygon& polygon) const
{
    std::vector<Triangle> out;
    Geometry geometry = toGeos(mContext, polygon);
    if (!geometry)
        return out;
    Geometry triangles = own(mContext, GEOSConstrainedDelaunayTriangulation_r(mContext, geometry.get()));
    std::vector<Polygon> pieces;
    collectPolygons(mContext, triangles.get(), pieces);
    out.reserve(pieces.size());
    for (const Polygon& piece : pieces) {
        // Outer rings come counter-clockwise from collectPolygons.
        if (piece.mRings[0].size() != 3)
            continue;
        out.push_back({{piece.mRings[0][0], piece.mRings[0][1], piece.mRings[0][2]}});
    }
    return out;
}

// Takes the centre of the largest circle that fits inside, as the envelope's centre can lie
// outside an L-shaped polygon or in a hole. A strip of 10 by 4 m gives a radius of about 2.
QxVenueGeometry::Point QxVenueGeometry::findLabelPoint(const Polygon& polygon, double& radius) const
{
    const Rect envelope = computeEnvelope(polygon);
    Point centre = {0.5 * (envelope.mMinX + envelope.mMaxX), 0.5 * (envelope.mMinY + envelope.mMaxY)};
    // Stays 0 when no circle is found; the point is then the envelope's centre, not tested for
    // lying inside.
    radius = 0.0;
    Geometry geometry = toGeos(mContext, polygon);
    if (!geometry)
        return centre;
    // A line from the centre to the nearest point of the boundary.
    Geometry line = own(mContext, GEOSMaximumInscribedCircle_r(mContext, geometry.get(), kLabelTolerance));
    Geometry start = own(mContext, line ? GEOSGeomGetStartPoint_r(mContext, line.get()) : nullptr);
    Geometry end = own(mContext, line ? GEOSGeomGetEndPoint_r(mContext, line.get()) : nullptr);
    Point boundary;
    // The order counts: the start point replaces the centre first, and the radius is then measured
    // from it.
    if (pointOf(mContext, start.get(), centre) && pointOf(mContext, end.get(), boundary))
        radius = std::hypot(boundary.mX - centre.mX, boundary.mY - centre.mY);
    return centre;
}

QxVenueGeometry::OrientedRect QxVenueGeometry::computeMinimumRectangle(const std::vector<Point>& points) const
{
    OrientedRect rect;
    if (points.empty())
        return rect;
    // The fallback when GEOS gives no side to measure, as for a single point: the sizes and the
    // angle keep their defaults.
    rect.mCentre = points.front();
    std::vector<GEOSGeometry*> parts;
    parts.reserve(points.size());
    // Points are enough, since the smallest rectangle depends only on their convex hull. The order
    // and repetition of the corners do not matter.
    for (const Point& point : points)
        if (GEOSGeometry* part = GEOSGeom_createPointFromXY_r(mContext, point.mX, point.mY))
            parts.push_back(part);
    // The collection owns its parts from here, also when it cannot be made.
    Geometry cloud = own(mContext, GEOSGeom_createCollection_r(mContext, GEOS_MULTIPOINT, parts.data(),
                                                               static_cast<unsigned>(parts.size())));
    Geometry smallest = own(mContext, cloud ? GEOSMinimumRotatedRectangle_r(mContext, cloud.get()) : nullptr);
    if (!smallest)
        return rect;
    // A polygon's outer ring, or the line that points in a row give: its corners in order.
    const GEOSGeometry* line = GEOSGeomTypeId_r(mContext, smallest.get()) == GEOS_POLYGON
                                   ? GEOSGetExteriorRing_r(mContext, smallest.get())
                                   : smallest.get();
    const GEOSCoordSequence* sequence = line ? GEOSGeom_getCoordSeq_r(mContext, line) : nullptr;
    unsigned size = 0;
    // Two coordinates, a line, are the least that has a direction.
    if (!sequence || !GEOSCoordSeq_getSize_r(mContext, sequence, &size) || size < 2)
        return rect;
    std::vector<double> xy(2 * size);
    if (!GEOSCoordSeq_copyToBuffer_r(mContext, sequence, xy.data(), 0, 0))
        return rect;
    // Three corners in a row describe the rectangle. With a (0,0), b (0,3) and c (4,3) the sides
    // are 3 and 4, so the axis runs from b to c: angle 0, length 4, width 3, centre (2, 1.5).
    const Point a{xy[0], xy[1]}, b{xy[2], xy[3]};
    // For a line c falls on b, which makes the second side, and so the width, zero.
    const Point c = size >= 3 ? Point{xy[4], xy[5]} : b;
    const double first = std::hypot(b.mX - a.mX, b.mY - a.mY), second = std::hypot(c.mX - b.mX, c.mY - b.mY);
    // On a tie the first side wins, whichever GEOS starts with, so a square's axis can be either
    // of its sides; QxVenueFraming chooses between them.
    const bool firstLonger = first >= second;
    const Point& from = firstLonger ? a : b;
    const Point& to = firstLonger ? b : c;
    // Brought into (-90, 90] degrees below: 135 becomes -45, and -90 becomes 90, so a north-south
    // side has one angle only.
    double angle = std::atan2(to.mY - from.mY, to.mX - from.mX);
    // A side has no direction: it is taken pointing east of north-south.
    if (angle > M_PI / 2)
        angle -= M_PI;
    else if (angle <= -M_PI / 2)
        angle += M_PI;
    rect.mAngle = angle;
    rect.mLength = std::max(first, second);
    rect.mWidth = std::min(first, second);
    // a and c are opposite corners, so the middle of their diagonal is the rectangle's centre.
    rect.mCentre = size >= 3 ? Point{0.5 * (a.mX + c.mX), 0.5 * (a.mY + c.mY)}
                             : Point{0.5 * (a.mX + b.mX), 0.5 * (a.mY + b.mY)};
    return rect;
}

// Twice the signed area by the shoelace sum, positive for a counter-clockwise ring: a square of
// side 2 gives 8. The ring is closed by the remainder, so the first point must not be needed again
// at the end. An empty ring gives 0.
double QxVenueGeometry::computeRingArea2(const std::vector<Point>& ring)
{
    double sum = 0.0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const Point& a = ring[i];
        const Point& b = ring[(i + 1) % ring.size()];
        sum += a.mX * b.mY - b.mX * a.mY;
    }
    return sum;
}

// Adds signed areas, so holes subtract only if they run against the outer ring, as collectPolygons
// leaves them: a 10 by 10 square with a 2 by 2 hole gives 100 - 4 = 96. A clockwise outer ring
// gives a negative result.
double QxVenueGeometry::computeArea(const Polygon& polygon)
{
    double area = 0.0;
    for (const Ring& ring : polygon.mRings)
        area += 0.5 * computeRingArea2(ring);
    return area;
}

// A polygon without points gives a box of zero size at the origin.
QxVenueGeometry::Rect QxVenueGeometry::computeEnvelope(const Polygon& polygon)
{
    Rect envelope{0.0, 0.0, 0.0, 0.0};
    bool first = true;
    for (const Ring& ring : polygon.mRings) {
        for (const Point& point : ring) {
            // The first point sets all four sides. Starting from the zeros instead would pull the
            // origin into every box: x from 5 to 8 would give 0 to 8.
            envelope.mMinX = first ? point.mX : std::min(envelope.mMinX, point.mX);
            envelope.mMinY = first ? point.mY : std::min(envelope.mMinY, point.mY);
            envelope.mMaxX = first ? point.mX : std::max(envelope.mMaxX, point.mX);
            envelope.mMaxY = first ? point.mY : std::max(envelope.mMaxY, point.mY);
            first = false;
        }
    }
    return envelope;
}
