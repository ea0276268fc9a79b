#pragma once

#include "foundation/QxPosition.h"
#include "objects/QxVisibilityRamp.h"
#include "scene/QxEngineSpatial.h"

#include <string>
#include <vector>

namespace QxEngine {
class QxLayer;
}

namespace Qx3DModule {

class QxGeometryPrivate;
class QxIGeometryCallback;

// The application's handle on an object the 3D module places on the map: a point or a line. It is a
// public spatial (position, visibility, animations...) whose implementation is always a QxGeometryPrivate
// (or a subclass), which owns the object's scene nodes; every operation forwards to it, and a handle
// without one ignores setters and gives empty values.
//
// A geometry is made out of any layer by the instance factory; setLayer puts it in one (its node then hangs
// under the layer's host node of its maximum visible distance, and the layer keeps the handle) and takes
// it out again. Taps on it reach its listeners while it is in a layer. Main thread only.
class QxIGeometry : public QxEngine::QxSpatial
{
public:
    QxIGeometry() = default;
    // Removes every listener first (so pick contexts go with them), then the implementation goes.
    ~QxIGeometry() override;

    QxIGeometry* asGeometry() override { return this; }
    // 0 here; a point is 1, a line 2.
    virtual int getType() const { return 0; }

    // The layer the geometry is in, or null.
    QxEngine::QxRefPtr<QxEngine::QxLayer> getLayer() const;
    // Moves the geometry into the layer (null: out of any). With `relabel`, the geometry's scene
    // coordinates are kept as they are in the layer; otherwise its position is converted into the scene
    // system. A layer without implementation only takes the geometry out of its current one.
    void setLayer(QxEngine::QxRefPtr<QxEngine::QxLayer> layer, bool relabel);
    // A null listener, or one already listening, is ignored.
    void addListener(QxEngine::QxRefPtr<QxIGeometryCallback> listener);
    void removeListener(QxEngine::QxRefPtr<QxIGeometryCallback> listener);
    // All zero for a geometry that does not fade.
    QxEngine::QxVisibilityRamp getVisibilityRamp() const;
    void setVisibilityRamp(const QxEngine::QxVisibilityRamp& ramp);
    // The descriptor's ID; empty for a geometry made without one.
    const std::string& getID() const;
    bool getNotifyPOISelectedOnClick() const;
    // Ignored for a geometry without an ID: its flag stays off.
    void setNotifyPOISelectedOnClick(bool notify);
    // Appends the eight corners of the geometry's world bounding box, in the scene system; nothing outside
    // a layer.
    void getBoundingPositions(std::vector<QxEngine::QxPosition>& positions) const;
    // The animated offset of the geometry's node ("position" animation target), in the scene system.
    QxEngine::QxPosition getLocalPosition() const;
    void setLocalPosition(const QxEngine::QxPosition& position);

protected:
    QxGeometryPrivate* getGeometryPrivate() const;
};

} // namespace Qx3DModule
