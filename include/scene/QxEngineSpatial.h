#pragma once

#include "camera/QxAnimationChannelValue.h"
#include "foundation/QxPosition.h"
#include "foundation/QxReferenced.h"
#include "scene/QxOrientation.h"

#include <list>
#include <string>

namespace Qx3DModule {
class QxIGeometry;
class QxLine;
class QxPoint;
} // namespace Qx3DModule

namespace QxEngine {

class QxAnimation;
class QxSpatialPrivate;

// The public handle of one scene object: the modules and the application move, turn, scale, hide, animate
// and order it through this. It holds nothing but its implementation, which it owns; a handle without one
// ignores its setters and its getters give neutral values (no animation, kind-7 channel values, the origin
// without system, orientation 0, scale NaN, z-index 0, not drawn on top, not visible). Main thread only.
class QxSpatial : public QxReferenced
{
public:
    QxSpatial() = default;
    QxSpatial(const QxSpatial&) = delete;
    QxSpatial& operator=(const QxSpatial&) = delete;
    ~QxSpatial() override;

    // Takes ownership; a previous implementation is deleted first.
    void setPrivate(QxSpatialPrivate* implementation);
    QxSpatialPrivate* getPrivate() const { return mPrivate; }

    // With `relabel`, a position in a metric system keeps its numbers as scene coordinates; otherwise it is
    // converted into the scene system (always, for a geo-referenced position).
    virtual void setPosition(const QxPosition& position, bool relabel);
    virtual void setVisible(bool visible);
    virtual bool isVisible() const;
    // What kind of map object the handle is; null here. Geometries answer the first, points and lines
    // also their own.
    virtual Qx3DModule::QxIGeometry* asGeometry() { return nullptr; }
    virtual Qx3DModule::QxPoint* asPoint() { return nullptr; }
    virtual Qx3DModule::QxLine* asLine() { return nullptr; }

    // Hosts the animation under the name ("" the node itself); a null animation unbinds the name.
    void setAnimation(const std::string& name, QxEngine::QxRefPtr<QxAnimation>& animation);
    void setAnimation(QxEngine::QxRefPtr<QxAnimation> animation);
    // Retargets the animation's channels to the local animation node, then hosts it under "local".
    void setLocalAnimation(QxEngine::QxRefPtr<QxAnimation> animation);
    // Each call makes a new handle on the hosted engine animation.
    QxEngine::QxRefPtr<QxAnimation> getAnimation(const std::string& name) const;
    QxEngine::QxRefPtr<QxAnimation> editAnimation(const std::string& name);
    void getAnimationNames(std::list<std::string>& names) const;
    QxAnimationChannelValue getAnimationChannelValue(const std::string& name) const;
    QxPosition getPosition() const;
    QxOrientation getOrientation() const;
    void setOrientation(const QxOrientation& orientation);
    void setScale(float scale);
    float getScale() const;
    int getZIndex() const;
    void setZIndex(int zIndex);
    bool isDrawnOnTop() const;
    void setDrawOnTop(bool onTop);

private:
    QxSpatialPrivate* mPrivate = nullptr;
};

} // namespace QxEngine
