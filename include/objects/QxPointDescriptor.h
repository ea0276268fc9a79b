#pragma once

#include "foundation/QxPosition.h"
#include "objects/QxGeometryDescriptor.h"
#include "objects/QxPointSettings.h"
#include "scene/QxOrientation.h"

#include <string>
#include <vector>

namespace Qx3DModule {

class QxMarkerDescriptor;
class QxPoint;

// What the application fills to have a point made (QxInstanceFactory::instantiate): where it stands, how its
// altitude, anchor, size and orientation behave, and its markers in display order. The factory only reads
// it (a multiline point splits its texts into words on copies), so one descriptor may make many points.
class QxPointDescriptor : public QxGeometryDescriptor
{
public:
    using Described = QxPoint;

    // The defaults below.
    static QxEngine::QxRefPtr<QxPointDescriptor> create();
    // A member-wise copy: the position's system and the marker descriptors are shared, not copied.
    static QxEngine::QxRefPtr<QxPointDescriptor> create(const QxEngine::QxRefPtr<QxPointDescriptor>& other);
    ~QxPointDescriptor() override;

    // No system means the geo-referenced one; a metric system's coordinates count as scene coordinates.
    QxEngine::QxPosition mPosition;
    QxEngine::QxAltitudeMode mAltitudeMode = QxEngine::eAbsolute;
    QxEngine::QxAnchorMode mAnchorMode = QxEngine::eBottom;
    // Up to this distance from the camera the point keeps its size on screen; 0: off. Size policies 0 and 1
    // only.
    float mGeometryConstantSizeDistance = 0.0f;
    // Heading, pitch and roll in degrees, as QxEngine::QxSpatial::setOrientation takes them.
    QxEngine::QxOrientation mOrientation;
    // Turn the markers half a turn whenever they would read upside down.
    bool mForceFrontFace = false;
    QxEngine::QxOrientationConstraints mOrientationConstraints;
    // Null entries are skipped.
    std::vector<QxEngine::QxRefPtr<QxMarkerDescriptor>> mMarkers;
    // Reported by queries and getID; empty for a point that is no place.
    std::string mID;
    QxEngine::QxSizePolicy mSizePolicy = QxEngine::eConstantScale;
    // The rectangle the size policies fit the markers into; -1 x -1: none.
    float mBoundingRectWidth = -1.0f;
    float mBoundingRectHeight = -1.0f;

protected:
    QxPointDescriptor();
    QxPointDescriptor(const QxPointDescriptor& other);
};

} // namespace Qx3DModule
