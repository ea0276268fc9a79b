#include "positions/QxPositionToolboxPrivate.h"

#include "foundation/QxGeoReferencedSRS.h"
#include "foundation/QxMetricSRS.h"
#include "maths/QxAngles.h"
#include "positions/QxGeoReferencedConverter.h"
#include "positions/QxMetricSRSImpl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace QxEngine {

namespace {

// Degrees to radians as the single-precision constant widened, which offsets are computed with.
constexpr double scOffsetDegreesToRadians = double(static_cast<float>(mscDegreesToRadians));
constexpr float scTwoPi = std::numbers::pi_v<float> * 2.0f;

struct QxPlanePoint
{
    float x;
    float y;
    float z;
};

QxPlanePoint toFloats(const QxPosition& p)
{
    return {float(p.mXOrLongitude), float(p.mYOrLatitude), float(p.mZOrAltitude)};
}

float distance3D(const QxPosition& a, const QxPosition& b)
{
    const QxPlanePoint u = toFloats(a);
    const QxPlanePoint v = toFloats(b);
    const float dx = u.x - v.x;
    const float dy = u.y - v.y;
    const float dz = u.z - v.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Planar angle of a unit vector from +x towards +y. The arguments are clamped: a vector so short that its
// squared length is subnormal normalises to components beyond 1, where acos and asin give NaN.
float planarAngle(float wx, float wy)
{
    wx = std::clamp(wx, -1.0f, 1.0f);
    wy = std::clamp(wy, -1.0f, 1.0f);
    if (wx > 0.0f)
        return wy > 0.0f ? std::acos(wx) : std::asin(wy);
    return wy > 0.0f ? std::acos(wx) : -std::acos(wx);
}

// Unsigned elevation of a vector above the ground plane in radians; NaN for a zero vector. Taken from the
// vertical and horizontal lengths: the angle between the unit vector and its unit ground projection
// (acos of their dot product) is NaN for many level vectors, whose float dot product comes out a hair
// above 1, and for vectors straight up or down, which have no ground projection.
float elevation(float dx, float dy, float dz)
{
    const float horizontal = std::sqrt(dx * dx + dy * dy);
    if (horizontal == 0.0f && dz == 0.0f)
        return std::numeric_limits<float>::quiet_NaN();
    return std::atan2(std::fabs(dz), horizontal);
}

} // namespace

QxPositionToolbox::Private::Private() : mSceneSRS(new QxMetricSRS)
{
    mSceneSRS->setImpl(new QxMetricSRSImpl(mSceneSRS.get()));
}

QxPositionToolbox::Private::~Private() = default;

void QxPositionToolbox::Private::onDatasetSelected(const QxIProjectionXform* projection)
{
    QxRefPtr<QxSRS> srs = new QxGeoReferencedSRS;
    srs->setImpl(new QxGeoReferencedConverter(projection, srs.get()));
    mGeoReferencedSRS = srs;
}

void QxPositionToolbox::Private::onDatasetReleased()
{
    mGeoReferencedSRS = nullptr;
}

void QxPositionToolbox::Private::convert(QxPosition& p, const QxConstRefPtr<QxSRS>& target) const
{
    if (!mGeoReferencedSRS)
        return;
    const QxSRS* source = p.mSRS ? p.mSRS.get() : mGeoReferencedSRS.get();
    const QxSRS* destination = target ? target.get() : mGeoReferencedSRS.get();
    if (source == destination)
        return;
    // A system nobody installed a converter into cannot convert: the position stays as it is.
    if (!source->getImpl() || !destination->getImpl())
        return;
    p = source->getImpl()->convertTo(*destination->getImpl(), p);
}

void QxPositionToolbox::Private::geoConvert(QxPosition& p, const QxConstRefPtr<QxSRS>& target) const
{
    convert(p, mGeoReferencedSRS);
    convert(p, target);
    // A position without system is already geographic; it leaves with the system named, as every other
    // position that ends in the geo-referenced system does.
    if (!target && !p.mSRS)
        p.mSRS = mGeoReferencedSRS;
}

QxPosition QxPositionToolbox::Private::inScene(const QxPosition& p) const
{
    QxPosition result = p;
    if (p.mSRS.get() != mSceneSRS.get())
        geoConvert(result, mSceneSRS);
    return result;
}

double QxPositionToolbox::Private::computeDistance(const QxPosition& a, const QxPosition& b) const
{
    QxPosition u = a;
    QxPosition v = b;
    convert(u, mSceneSRS);
    convert(v, mSceneSRS);
    return distance3D(u, v);
}

double QxPositionToolbox::Private::computeDistance(const std::vector<QxPosition>& line) const
{
    if (line.size() < 2)
        return 0.0;
    double total = 0.0;
    QxPosition previous = line[0];
    convert(previous, mSceneSRS);
    for (size_t i = 1; i < line.size(); ++i) {
        QxPosition current = line[i];
        convert(current, mSceneSRS);
        total += distance3D(previous, current);
        previous = current;
    }
    return total;
}

double QxPositionToolbox::Private::computeHeadingAngle(const QxPosition& origin, const QxPosition& reference,
                                                       const QxPosition& target) const
{
    QxPosition r = reference;
    QxPosition t = target;
    QxPosition o = origin;
    convert(r, mSceneSRS);
    convert(t, mSceneSRS);
    convert(o, mSceneSRS);

    const QxPlanePoint op = toFloats(o);
    const QxPlanePoint rp = toFloats(r);
    const QxPlanePoint tp = toFloats(t);
    const float ux = rp.x - op.x, uy = rp.y - op.y;
    const float vx = tp.x - op.x, vy = tp.y - op.y;
    const float uLength = std::sqrt(ux * ux + uy * uy);
    const float vLength = std::sqrt(vx * vx + vy * vy);
    // No direction from a point to itself.
    if (uLength == 0.0f || vLength == 0.0f)
        return std::numeric_limits<double>::quiet_NaN();

    float d = planarAngle(ux / uLength, uy / uLength) - planarAngle(vx / vLength, vy / vLength);
    if (d < 0.0f)
        d += scTwoPi;
    // A difference a rounding below zero would come out as a full turn; so would its conversion to degrees
    // in single precision (or of a float 2 pi, which is a hair above the true one).
    const double degrees = qxToDegrees(double(d));
    return degrees >= 360.0 ? 0.0 : degrees;
}

double QxPositionToolbox::Private::computePitchAngle(const QxPosition& origin, const QxPosition& a,
                                                     const QxPosition& b) const
{
    QxPosition u = a;
    QxPosition v = b;
    QxPosition o = origin;
    convert(u, mSceneSRS);
    convert(v, mSceneSRS);
    convert(o, mSceneSRS);

    const QxPlanePoint op = toFloats(o);
    const QxPlanePoint ap = toFloats(u);
    const QxPlanePoint bp = toFloats(v);
    float alpha = elevation(ap.x - op.x, ap.y - op.y, ap.z - op.z);
    float beta = elevation(bp.x - op.x, bp.y - op.y, bp.z - op.z);
    // Below or above is read from the altitudes as given, before any conversion.
    if (a.mZOrAltitude < origin.mZOrAltitude)
        alpha = -alpha;
    if (b.mZOrAltitude < origin.mZOrAltitude)
        beta = -beta;
    return qxToDegrees(beta - alpha);
}

QxPosition QxPositionToolbox::Private::computeMiddlePoint(const QxPosition& a, const QxPosition& b) const
{
    QxPosition result = a;
    QxPosition other = b;
    geoConvert(result, mSceneSRS);
    geoConvert(other, mSceneSRS);
    const QxPlanePoint u = toFloats(result);
    const QxPlanePoint v = toFloats(other);
    result.mXOrLongitude = (u.x + v.x) * 0.5f;
    result.mYOrLatitude = (u.y + v.y) * 0.5f;
    result.mZOrAltitude = (u.z + v.z) * 0.5f;
    convert(result, mSceneSRS);
    return result;
}

QxPosition QxPositionToolbox::Private::offsetPosition(const QxPosition& p, double heading, double pitch,
                                                      double distance) const
{
    // Before a dataset is selected a position without SRS has no system to test: it is moved as it is.
    const QxSRS* system = p.mSRS ? p.mSRS.get() : mGeoReferencedSRS.get();
    QxPosition result = p;
    if (system && system->isGeoReferenced())
        convert(result, mSceneSRS);
    const double h = heading * scOffsetDegreesToRadians;
    const double q = pitch * scOffsetDegreesToRadians;
    result.mXOrLongitude += distance * float(std::sin(h) * std::cos(q));
    result.mYOrLatitude += distance * float(std::cos(h) * std::cos(q));
    result.mZOrAltitude += distance * float(std::sin(q));
    convert(result, p.mSRS);
    return result;
}

std::vector<QxPosition> QxPositionToolbox::Private::simplifyLineForWidth(const std::vector<QxPosition>& line,
                                                                         double width) const
{
    // Each step removes or merges one point at least, so this ends; a loop rather than recursion keeps
    // long lines off the stack.
    std::vector<QxPosition> points = line;
    while (simplifyOnce(points, width)) {
    }
    return points;
}

bool QxPositionToolbox::Private::simplifyOnce(std::vector<QxPosition>& line, double width) const
{
    const size_t n = line.size();
    std::vector<QxPosition> scene(line);
    for (QxPosition& p : scene)
        geoConvert(p, mSceneSRS);

    std::vector<double> ratios(n, 1.0);
    std::vector<bool> flags(n, false);
    for (size_t i = 1; i + 1 < n; ++i) {
        const QxPosition& pp = scene[i - 1];
        const QxPosition& qp = scene[i];
        const QxPosition& rp = scene[i + 1];
        const double qx = qp.mXOrLongitude - pp.mXOrLongitude, qy = qp.mYOrLatitude - pp.mYOrLatitude;
        const double mx = rp.mXOrLongitude - pp.mXOrLongitude, my = rp.mYOrLatitude - pp.mYOrLatitude;
        const double t = std::hypot(mx, my);
        double deviation;
        if (t < 0.001) {
            deviation = std::hypot(qx, qy);
        } else {
            const double dx = mx / t, dy = my / t;
            const double c = float(qx * dx + qy * dy);
            if (c < 0.0)
                deviation = std::hypot(qx, qy);
            else if (t > c)
                deviation = std::hypot(qx - dx * c, qy - dy * c);
            else
                deviation = std::hypot(qp.mXOrLongitude - rp.mXOrLongitude, qp.mYOrLatitude - rp.mYOrLatitude);
        }
        // A point on both of its coinciding neighbours deviates by nothing; one off them, infinitely.
        if (deviation == 0.0)
            ratios[i] = 0.0;
        else
            ratios[i] = t == 0.0 ? std::numeric_limits<double>::infinity() : deviation / t;

        const double d = std::min(computeDistance(qp, pp), computeDistance(qp, rp)) * 0.5;
        double angle = computeHeadingAngle(qp, pp, rp);
        while (angle > 180.0)
            angle -= 360.0;
        while (angle < -180.0)
            angle += 360.0;
        const double a = angle * 0.008726646259971648;
        const double r = 0.75 * width / std::sin(std::fabs(a));
        flags[i] = std::cos(a) * r > d;
    }

    bool erased = false;
    for (size_t i = 0; i < line.size();) {
        if (i != 0 && i + 1 != line.size() && ratios[i] < 0.01 && !flags[i]) {
            line.erase(line.begin() + i);
            ratios.erase(ratios.begin() + i);
            flags.erase(flags.begin() + i);
            erased = true;
            continue;
        }
        ++i;
    }
    return erased || mergeOrRemove(line, flags);
}

bool QxPositionToolbox::Private::mergeOrRemove(std::vector<QxPosition>& points, std::vector<bool>& flags) const
{
    const size_t n = points.size();
    if (n < 3)
        return false;
    for (size_t i = 1; i + 1 < n; ++i) {
        if (!flags[i])
            continue;
        if (flags[i + 1]) {
            if (i < n - 2) {
                points[i] = computeMiddlePoint(points[i], points[i + 1]);
                points.erase(points.begin() + i + 1);
                flags.erase(flags.begin() + i + 1);
                return true;
            }
            continue;
        }
        const double before = computeDistance(points[i - 1], points[i]);
        const double after = computeDistance(points[i], points[i + 1]);
        if (after > before) {
            if (i > 1) {
                points.erase(points.begin() + i - 1);
                flags.erase(flags.begin() + i - 1);
                return true;
            }
        } else if (i < n - 2) {
            points.erase(points.begin() + i + 1);
            flags.erase(flags.begin() + i + 1);
            return true;
        }
    }
    return false;
}

bool QxPositionToolbox::Private::isInside2D(const QxPosition& p, const std::vector<QxPosition>& polygon) const
{
    if (polygon.size() < 3)
        return false;
    const QxPosition point = inScene(p);
    // Each vertex is brought into the scene on its own, so that a polygon of mixed systems is tested in
    // one.
    std::vector<QxPosition> vertices;
    vertices.reserve(polygon.size());
    for (const QxPosition& vertex : polygon)
        vertices.push_back(inScene(vertex));

    const double px = point.mXOrLongitude, py = point.mYOrLatitude;
    bool inside = false;
    for (size_t i = 0, j = vertices.size() - 1; i < vertices.size(); j = i++) {
        const double xi = vertices[i].mXOrLongitude, yi = vertices[i].mYOrLatitude;
        const double xj = vertices[j].mXOrLongitude, yj = vertices[j].mYOrLatitude;
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

} // namespace QxEngine
