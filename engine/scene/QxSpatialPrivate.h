#pragma once

#include "camera/QxAnimationChannelValue.h"
#include "foundation/QxPosition.h"
#include "foundation/QxQuaternion.h"
#include "foundation/QxRefPtr.h"
#include "scene/QxOrientation.h"
#include "scene/QxSpatialTag.h"

#include <list>
#include <string>

class QxSpatial;
class QxSpatialCallback;

namespace QxEngine {

class QxAnimation;
class QxHandleHost;
class QxSpatial;
class QxSceneHost;

// The implementation behind a public spatial handle: it holds the internal node and turns every public
// operation into changes of the node's local transform, animation targets, tagged contexts and visuals.
// While it holds a node it is that node's public link (QxSpatial::getPrivate). Without a node every setter
// does nothing and every getter gives a neutral value.
//
// Setters never recompute: they mark the node dirty and ask the viewer for a redraw. Structural changes go
// through the viewer's pending tasks (removeFromParent). Main thread only.
class QxSpatialPrivate
{
public:
    // `owner` (not counted) is the handle that owns this implementation, null for implementations serving
    // other handles. `srs` is the system positions are reported in (null: the scene's). `engine` may be null:
    // then nothing is redrawn, positions are taken as scene coordinates and visibility cannot change.
    QxSpatialPrivate(QxSpatial* owner, const ::QxRefPtr<::QxSpatial>& node, const QxConstRefPtr<QxSRS>& srs,
                     QxHandleHost* engine);
    QxSpatialPrivate(const QxSpatialPrivate&) = delete;
    QxSpatialPrivate& operator=(const QxSpatialPrivate&) = delete;
    // Releases the node (releaseSpatial).
    virtual ~QxSpatialPrivate();

    // Binds the handle's engine animation under the name in the node's animation context (created when
    // missing); a null handle unbinds the name.
    virtual void setAnimation(const std::string& name, const QxEngine::QxRefPtr<QxAnimation>& animation);
    // The node's position in the implementation's system (the scene's when it has none).
    virtual QxPosition getPosition() const;
    // With `relabel`, a position in a metric system other than the geo-referenced one keeps its numbers and
    // counts as scene coordinates; otherwise it is converted into the scene system.
    virtual void setPosition(const QxPosition& position, bool relabel);
    virtual QxOrientation getOrientation();
    virtual void setOrientation(const QxOrientation& orientation);
    // Detaches the node from its parent at the viewer's next pending-task run; the node stays held here.
    virtual void removeFromParent();
    // Of the first visual under a group; a visual's own for a visual; 0 otherwise.
    virtual int getZIndex() const;
    virtual void setZIndex(int zIndex);
    virtual bool isDrawnOnTop() const;
    virtual void setDrawOnTop(bool onTop);
    virtual QxAnimationChannelValue getAnimationChannelValue(const std::string& name) const;
    // Hidden through a "cull" context of value 0; showing removes only such a context.
    virtual void setVisible(bool visible);
    virtual bool isVisible() const;

    // A new handle on the engine animation held under the name, or null.
    QxEngine::QxRefPtr<QxAnimation> getAnimation(const std::string& name) const;
    QxEngine::QxRefPtr<QxAnimation> editAnimation(const std::string& name);
    void getAnimationNames(std::list<std::string>& names) const;
    void setScale(float scale);
    // NaN for a non-uniform scale.
    float getScale() const;

    QxSpatial* getOwner() const { return mOwner; }
    ::QxSpatial* getNode() const { return mNode.get(); }
    QxHandleHost* getEngine() const { return mEngine; }
    // The engine's viewer, or null.
    QxSceneHost* getViewer() const;
    const QxSpatialTag& getCullTag() const { return mCullTag; }

    // Shared with the other handles that host animations on a node (lights): the node's animation context
    // under "animation" of the engine viewer's tag map. Without node or viewer nothing is hosted or found.
    static void hostAnimation(::QxSpatial* node, QxHandleHost* engine, const std::string& name,
                              const QxEngine::QxRefPtr<QxAnimation>& animation);
    static QxEngine::QxRefPtr<QxAnimation> findAnimation(::QxSpatial* node, QxHandleHost* engine,
                                                         const std::string& name, bool forEditing);
    static void listAnimations(::QxSpatial* node, QxHandleHost* engine, std::list<std::string>& names);
    // Degrees to the rotation Ry(third) * R-x(second) * Rz(first), and back (the first angle in [0, 360)).
    static QxQuatf toQuaternion(const QxOrientation& orientation);
    static QxOrientation toOrientation(const QxQuatf& rotation);

    // Drops the node: its update callback is removed, a node with a parent is detached at the next pending
    // task run, and the node, the callback and the owner are forgotten.
    void releaseSpatial();

protected:
    // For implementations whose node exists only after their construction.
    void setNode(::QxSpatial* node);
    void setUpdateCallback(QxSpatialCallback* callback);
    void requestRedraw() const;
    // Posts the node's detachment to the viewer; without a viewer no traversal can be running, and the node
    // is detached at once.
    void postDetach(::QxSpatial* node) const;

private:
    ::QxRefPtr<::QxSpatial> mNode;
    QxSpatial* mOwner;
    QxConstRefPtr<QxSRS> mSRS;
    ::QxRefPtr<QxSpatialCallback> mUpdateCallback;
    QxHandleHost* mEngine;
    QxSpatialTag mCullTag;
};

} // namespace QxEngine
