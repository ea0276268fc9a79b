#pragma once

#include "foundation/QxPosition.h"
#include "foundation/QxReferenced.h"

#include <vector>

namespace QxEngine {

class QxSRS;

// The engine's position arithmetic. It knows the scene SRS (metric, identity transform, fixed for the
// toolbox's lifetime) and the geo-referenced SRS of the selected dataset, converts positions between any
// systems and measures in the scene SRS. A position or target without SRS means the geo-referenced
// system. Until a dataset is selected there is no geo-referenced system: conversions leave positions as
// they are, and measures use the coordinates as given.
//
// Units: metres; longitude and latitude in degrees; headings and pitches in degrees. Nothing reports
// errors: a failed projection gives NaN coordinates, which propagate. Main thread only.
class QxPositionToolbox
{
public:
    class Private;

    // Comes with a Private of its own; the engine context may install another.
    QxPositionToolbox();
    QxPositionToolbox(const QxPositionToolbox&) = delete;
    QxPositionToolbox& operator=(const QxPositionToolbox&) = delete;
    virtual ~QxPositionToolbox();

    // Takes ownership; the previous Private is deleted. Null is refused.
    void setPrivate(Private* value);
    Private* getPrivate() const { return mPrivate; }

    QxConstRefPtr<QxSRS> getSceneSRS() const;
    QxRefPtr<QxSRS> editSceneSRS() const;
    // Null until a dataset is selected.
    QxConstRefPtr<QxSRS> getGeoReferencedSRS() const;
    QxRefPtr<QxSRS> editGeoReferencedSRS() const;

    // Converts p in place into the target system.
    void convert(QxPosition& p, QxConstRefPtr<QxSRS> target) const;
    // Converts p in place through the geo-referenced system. For a metric system other than the scene's
    // this ignores that system's transform, as every metric <-> geo-referenced conversion does.
    void geoConvert(QxPosition& p, QxConstRefPtr<QxSRS> target) const;

    // Three-dimensional, in single precision.
    double computeDistance(const QxPosition& a, const QxPosition& b) const;
    // Length of a polyline; 0 for fewer than two positions.
    double computeDistance(const std::vector<QxPosition>& line) const;
    // The angle in the ground plane from (reference - origin) clockwise to (target - origin), in
    // [0, 360). With the reference north of the origin this is the compass bearing of the target. NaN
    // when the target or the reference coincides with the origin in the ground plane.
    double computeHeadingAngle(const QxPosition& origin, const QxPosition& reference,
                               const QxPosition& target) const;
    // Elevation of b minus elevation of a, both seen from the origin. NaN when a or b coincides with the
    // origin or lies straight above or below it.
    double computePitchAngle(const QxPosition& origin, const QxPosition& a, const QxPosition& b) const;
    // In the scene SRS.
    QxPosition computeMiddlePoint(const QxPosition& a, const QxPosition& b) const;
    // p moved by distance along the heading (0 north = +y, 90 east = +x) and pitch (positive up), in p's
    // own system.
    QxPosition offsetPosition(const QxPosition& p, double heading, double pitch, double distance) const;
    // Drops the points that a line drawn with this width would not show; the first and the last point
    // always stay, and kept points are the input's own.
    std::vector<QxPosition> simplifyLineForWidth(const std::vector<QxPosition>& line, double width) const;
    // Even-odd test in the ground plane; false for fewer than three vertices.
    bool isInside2D(const QxPosition& p, const std::vector<QxPosition>& polygon) const;

private:
    Private* mPrivate;
};

} // namespace QxEngine
