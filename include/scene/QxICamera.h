#pragma once

#include "scene/QxIViewPoint.h"

#include <vector>

namespace QxEngine {

// The camera as the application layer sees it: placed and read in map terms (a position in any spatial
// reference system, heading and pitch in degrees, the field of view), converting between map positions and
// normalised screen points, and framing sets of positions inside screen margins. Other parts of the system
// call this object the layout manager (QxLayoutManager, reached through the engine's getLayoutManager, with
// worldToScreen as projectToScreen) or reach it as the camera with getViewPoint, setViewPoint,
// computeViewPoint and pick (screenToWorld): one object under those names.
//
// Screen points are normalised: 0 to 1 across the view. worldToScreen gives y upward (1 at the top edge);
// screenToWorld takes the view ray's convention, (0, 0) at the top left. Margins are pixels at the top,
// bottom, left and right edges of the view, in that order. Main thread only.
class QxICamera
{
public:
    virtual ~QxICamera() = default;

    virtual void setPosition(const QxPosition& position) = 0;
    virtual void setHeading(double degrees) = 0;
    virtual void setPitch(double degrees) = 0;
    // In the scene SRS.
    virtual QxPosition getPosition() = 0;
    virtual double getHeading() = 0;
    virtual double getPitch() = 0;
    // Heading, then pitch, then position.
    virtual void setViewpoint(const QxIViewPoint& viewpoint) = 0;
    // Cached: read from the camera again only when its view matrix changed (by more than 1e-6 in an element)
    // since the last read.
    virtual const QxIViewPoint& getViewpoint() = 0;

    // x and y 0.5 at the centre; depth 0 to 1 between the near and far planes. `depth` may be null. A point
    // that cannot be seen is not projectable: nearer than the near plane its depth is minus infinity, beyond
    // the far plane plus infinity (x and y still given); in the eye's plane or behind the eye x and y are
    // plus or minus infinity by side (0.5 on the axis) and the depth minus infinity.
    virtual void worldToScreen(const QxPosition& position, double* x, double* y, double* depth) = 0;
    // The nearest point of the selected dataset's pickable surfaces under the screen point, in the scene
    // SRS. False, and `result` untouched, when there is none.
    virtual bool screenToWorld(const double& x, const double& y, QxPosition& result) = 0;

    // The viewpoint from which every position is seen inside the view less its margins, with the given pitch
    // and heading (or the camera's own, in the first form). One position is centred in the reduced view with
    // the camera at its present altitude; several stay at least the near plane's distance in front of the
    // camera. No positions: the current viewpoint. On false `result` is the current viewpoint: the view ray
    // needed is parallel to the ground (a horizontal view of one position, or an altitude limit along a
    // horizontal ray), one position cannot be seen in front of the camera from its altitude, or the margins
    // leave no view.
    virtual bool computeViewpoint(const std::vector<QxPosition>& positions, unsigned top, unsigned bottom,
                                  unsigned left, unsigned right, QxIViewPoint& result) = 0;
    // Within the altitude range of the current manipulator's bounding box, when it has one.
    virtual bool computeViewpoint(const std::vector<QxPosition>& positions, unsigned top, unsigned bottom,
                                  unsigned left, unsigned right, double pitch, double heading,
                                  QxIViewPoint& result) = 0;
    // A framing above maxAltitude (below minAltitude) slides along the view ray through the reduced view's
    // centre down (up) to that altitude.
    virtual bool computeViewpoint(const std::vector<QxPosition>& positions, unsigned top, unsigned bottom,
                                  unsigned left, unsigned right, double pitch, double heading, double minAltitude,
                                  double maxAltitude, QxIViewPoint& result) = 0;

    // Degrees.
    virtual double getFieldOfViewX() = 0;
    virtual double getFieldOfViewY() = 0;
    // Clamped to [1, 179] degrees and handed to the viewer's projection (QxViewer::setFieldOfView).
    virtual void setFieldOfView(double degrees) = 0;

    // The framing without altitude limits.
    virtual bool computeBaseViewpoint(const std::vector<QxPosition>& positions, unsigned top, unsigned bottom,
                                      unsigned left, unsigned right, double pitch, double heading,
                                      QxIViewPoint& result) = 0;
};

} // namespace QxEngine
