#pragma once

#include "objects/QxIGeometry.h"
#include "objects/QxPointSettings.h"

namespace Qx3DModule {

class QxMarker;
class QxMarkerDescriptor;
class QxPointPrivate;

// The application's handle on a point: a geometry showing one or more markers (icons and texts) at a map
// position, made by the instance factory from a QxPointDescriptor and out of any layer until setLayer. Its
// implementation is a QxPointPrivate, to which every operation forwards; a handle without one ignores
// setters and gives the descriptor defaults. Main thread only.
class QxPoint : public QxIGeometry
{
public:
    QxPoint() = default;
    ~QxPoint() override;

    QxPoint* asPoint() override { return this; }
    QxLine* asLine() override { return nullptr; }
    int getType() const override { return 1; }

    unsigned getNbMarkers() const;
    // Null for an index past the last marker.
    QxEngine::QxRefPtr<QxMarker> editMarker(unsigned index) const;
    // Adds the marker described before the marker at `index` (-1: after the last one). False, and nothing
    // changes, for a null descriptor, an index below -1 or past the count, or a marker that cannot be built.
    bool insertMarker(const QxMarkerDescriptor* descriptor, int index);
    // Removes the marker at `index` (-1: the last one). A point keeps at least one marker: false for its
    // last one, and for an index below -1 or past the last marker.
    bool removeMarker(int index);

    QxEngine::QxAltitudeMode getAltitudeMode() const;
    // The point keeps its place: switching to eRelativeToGround takes the ground's height under it as the
    // offset its altitude is measured from, switching to eAbsolute makes its height its altitude.
    void setAltitudeMode(const QxEngine::QxAltitudeMode& mode);
    QxEngine::QxAnchorMode getAnchorPosition() const;
    void setAnchorPosition(const QxEngine::QxAnchorMode& mode);
    // The constant-size distance (0: off). A multiline point keeps it without using it.
    float getGeometryConstantSizeDistance() const;
    void setGeometryConstantSizeDistance(float distance);
    bool isForceFrontFaceEnabled() const;
    void setForceFrontFace(bool enabled);
    QxEngine::QxOrientationConstraints getOrientationConstraints() const;
    // Each value is normalised: 0 and 2 stay, anything else becomes 1.
    void setOrientationConstraints(const QxEngine::QxOrientationConstraints& constraints);
    // False when the point has no size-policy context, and for eFitRectangle without a bounding
    // rectangle. The markers and the transformers stay as they were made.
    bool setSizePolicy(QxEngine::QxSizePolicy policy);
    QxEngine::QxSizePolicy getSizePolicy() const;
    // (-1, -1) when there is no rectangle.
    void getBoundingRect(float& width, float& height) const;
    void setBoundingRect(float width, float height);

    QxPointPrivate* getPointPrivate() const;
};

} // namespace Qx3DModule
