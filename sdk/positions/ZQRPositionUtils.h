#pragma once
#include "foundation/QxPosition.h"

#include <memory>
#include <string>
#include <vector>

class QxIMapModule;
class QxManipulator;
class ZQRPosition;
class ZQRVenueLayout;

namespace QxApplication {
class QxIApplication;
}

namespace QxEngine {
class QxIDatabase;
class QxPositionToolbox;
struct QxIViewPoint;
} // namespace QxEngine

// The one way the layer turns public positions (latitude, longitude, altitude and a scene) into engine
// positions and back, and asks the geometric questions that need the engine: limits, picking, distances,
// headings, containment. Made by the utilities controller for each loaded map and handed to the components
// in ZQRPositionUtilsReadySignal; not a component, posts nothing.
//
// Engine positions without a reference system are geographic: x the longitude, y the latitude (degrees), z
// the altitude (metres). Polygons are lists of positions whose last point repeats the first.
//
// The engine objects belong to the application and stay valid while the map is loaded; nothing here frees
// them. Made without an application or a venue layout, every field stays empty: such an object answers
// false to isPositionValid, convertZQRPosition, absolutePositionForPosition, pickGeographicPointWithX and
// isPositionWithinMapLimits, and its other operations are not to be called. A false answer leaves the
// result parameter as it was, except in convertQxPosition. Main thread only, like the engine.
class ZQRPositionUtils
{
public:
    ZQRPositionUtils(QxApplication::QxIApplication* application,
                     const std::shared_ptr<ZQRVenueLayout>& venueLayout);
    ZQRPositionUtils(const ZQRPositionUtils&) = delete;
    ZQRPositionUtils& operator=(const ZQRPositionUtils&) = delete;
    ~ZQRPositionUtils();

    // Inside the selected dataset's limits (a value equal to a limit passes; no dataset, no limit test) and in
    // a scene that the venue layout resolves to a building and floor, or to the outside.
    bool isPositionValid(const ZQRPosition& position) const;
    // A geographic engine position of a valid public position; the scene is not carried.
    bool convertZQRPosition(const ZQRPosition& position, QxEngine::QxPosition& result) const;
    // The public position of an engine position in any system, in the scene of the layer. The result is set
    // whenever the venue layout still exists; the answer is its validity.
    bool convertQxPosition(const QxEngine::QxPosition& position, const std::string& layerName,
                           ZQRPosition& result) const;
    // The geographic position at the middle height of the position's floor (or of the global layer, for the
    // outside of a venue that has one); the position's own altitude does not count. False without a layer or
    // a height range for it.
    bool absolutePositionForPosition(const ZQRPosition& position, QxEngine::QxPosition& result) const;
    // The nearest drawn point under the view point (fractions of the engine view's width and height, 0.5 and
    // 0.5 the centre, y down), in the scene system.
    bool pickGeographicPointWithX(const double& x, const double& y, QxEngine::QxPosition& position) const;
    // Inside the selected dataset's limit rectangle; false without a selected dataset.
    bool isPositionWithinMapLimits(const QxEngine::QxPosition& position) const;
    // Inside the "2D" manipulator's bounding box, in the ground plane; false when it has none.
    bool isPositionWithinCameraBoundaries(const QxEngine::QxPosition& position) const;
    // The closed ring of the rectangle, clockwise from the north-west corner: five geographic positions at
    // altitude 0. Both corners are left converted into the geographic system.
    std::vector<QxEngine::QxPosition> boundingPositionsFromMinPos(QxEngine::QxPosition& minPos,
                                                                  QxEngine::QxPosition& maxPos) const;
    // Metres from the viewpoint to the ground point it looks at: altitude / |sin pitch|, the sine taken no
    // smaller than that of 1 degree (ZQRMath::groundSightSine). Needs no loaded map.
    static double focusDistance(const QxEngine::QxIViewPoint& viewPoint);
    // The viewpoint's position moved by the focus distance along its heading and pitch.
    QxEngine::QxPosition focusPositionFromViewPoint(const QxEngine::QxIViewPoint& viewPoint) const;
    QxEngine::QxPosition geoConvertToWGS84(const QxEngine::QxPosition& position) const;
    // The three numbers as a position of the scene system, unconverted.
    QxEngine::QxPosition newPositionInSceneLon(double lon, double lat, double alt) const;
    // The position converted into the named layer's system; unchanged, in its own system, for an unknown layer.
    QxEngine::QxPosition getConvertToLayer(const QxEngine::QxPosition& position,
                                           const std::string& layerName) const;
    // Metres, three-dimensional, never negative.
    double computeDistanceFromA(const QxEngine::QxPosition& a, const QxEngine::QxPosition& b) const;
    // The compass bearing of b seen from a: degrees clockwise from north, from 0 up to 360.
    float computeHeadingAngleFromA(const QxEngine::QxPosition& a, const QxEngine::QxPosition& b) const;
    // Whether the position lies inside any of the polygons listed one after another. A polygon closes where a
    // point repeats its first point's x and y exactly (from its third point on); a trailing open one counts
    // for nothing.
    bool isInside2D(const QxEngine::QxPosition& position, const std::vector<QxEngine::QxPosition>& vector) const;
    // The length of the open line through the positions, in metres; 0 for fewer than two.
    double getVectorLength(const std::vector<QxEngine::QxPosition>& vector) const;

    QxEngine::QxIDatabase* getMQxDatabase() const { return mQxDatabase; }
    void setMQxDatabase(QxEngine::QxIDatabase* database) { mQxDatabase = database; }
    QxIMapModule* getMQxMapModule() const { return mQxMapModule; }
    void setMQxMapModule(QxIMapModule* mapModule) { mQxMapModule = mapModule; }
    QxApplication::QxIApplication* getMQxApplication() const { return mQxApplication; }
    void setMQxApplication(QxApplication::QxIApplication* application) { mQxApplication = application; }
    // Null once the venue layout is gone.
    std::shared_ptr<ZQRVenueLayout> getMVenueLayout() const { return mVenueLayout.lock(); }
    void setMVenueLayout(const std::shared_ptr<ZQRVenueLayout>& venueLayout) { mVenueLayout = venueLayout; }
    const QxEngine::QxPositionToolbox* getMQxPositionToolbox() const { return mQxPositionToolbox; }
    void setMQxPositionToolbox(const QxEngine::QxPositionToolbox* toolbox) { mQxPositionToolbox = toolbox; }
    QxManipulator* getM2DManipulator() const { return m2DManipulator; }
    void setM2DManipulator(QxManipulator* manipulator) { m2DManipulator = manipulator; }

private:
    QxEngine::QxIDatabase* mQxDatabase = nullptr;
    QxIMapModule* mQxMapModule = nullptr;
    QxApplication::QxIApplication* mQxApplication = nullptr;
    std::weak_ptr<ZQRVenueLayout> mVenueLayout;
    const QxEngine::QxPositionToolbox* mQxPositionToolbox = nullptr;
    QxManipulator* m2DManipulator = nullptr;
};
