#pragma once

#include "foundation/QxRefPtr.h"
#include "objects/QxVisibilityRamp.h"
#include "scene/QxSpatialPrivate.h"
#include "scene/QxSpatialTag.h"

#include <string>
#include <vector>

class QxAlphaNode;
class QxGeometryListenerDispatcher;

namespace QxEngine {
class QxLayer;
}

namespace Qx3DModule {

class QxIGeometry;
class QxIGeometryCallback;

// The implementation behind a geometry handle (points, lines): it owns the geometry's node, moves it in and
// out of layers, keeps the tap listeners and the place-selection flag, fades the geometry through its
// alpha node and answers the geometry's queries.
//
// Layers: while in a layer the node hangs under the layer's host node of the node's maximum visible distance
// (its "ramp" context) and the layer's hosted list holds the handle, so the handle outlives its time in the
// layer. The layer is not held: when a layer is destroyed with geometries in it, it tells each one to leave
// (removeFromParent), which takes the geometry out of the layer at once.
//
// Taps: every node of the geometry's subtree that should answer a tap carries a QxPickableContext under
// "pickable"; the geometry's dispatcher, one per geometry, is listed there while it has listeners, and the
// engine's pick handler calls it. The contexts stay (without dispatcher) while the place-selection flag is
// on, so that the map module can still report the tap as a place selection. Contexts are installed when
// the geometry joins a layer, when a listener is added in a layer and when the flag goes on; nodes added to
// the subtree later get theirs at the next installation (installPickContexts).
//
// Main thread only, like every spatial implementation.
class QxGeometryPrivate : public QxEngine::QxSpatialPrivate
{
public:
    // `owner` is the handle that owns this implementation; `node` the geometry's top node (the one layers
    // place, carrying the "query" and "ramp" contexts); `engine` may be null (nothing is redrawn, no tag
    // exists, positions are scene coordinates). The place-selection flag starts as `notifyOnClick` for a
    // geometry with an ID and off otherwise; when on, the node is tagged "notifypoiselectedonclick".
    QxGeometryPrivate(QxIGeometry* owner, const ::QxRefPtr<::QxSpatial>& node, QxEngine::QxHandleHost* engine,
                      bool hasID, bool notifyOnClick);
    // The dispatcher forgets the handle: a node still in the scene (its detachment is deferred) may be
    // tapped once more.
    ~QxGeometryPrivate() override;

    // Brings the layer's world transforms up to date first, when in a layer.
    QxEngine::QxPosition getPosition() const override;
    // Leaves the layer, moves, and joins it again: the layer places the node afresh.
    void setPosition(const QxEngine::QxPosition& position, bool relabel) override;
    // The layer is being destroyed: leaves it at once, without reaching it, keeping the node's coordinates.
    // Out of a layer, the base's deferred detachment.
    void removeFromParent() override;

    // Moves the geometry between layers (null: out of any). `relabel` as in setPosition; with
    // `keepPosition` the node's translation is left as it is, otherwise the geometry keeps its world
    // position in the scene when it leaves a layer.
    void setLayer(QxEngine::QxLayer* layer, bool relabel, bool keepPosition);
    QxEngine::QxLayer* getLayer() const { return mLayer; }
    // Leaves the layer at once (relabelling), unlike the base's deferred detachment.
    void detach(bool keepPosition);

    void addListener(const QxEngine::QxRefPtr<QxIGeometryCallback>& listener);
    void removeListener(const QxEngine::QxRefPtr<QxIGeometryCallback>& listener);
    const std::vector<QxEngine::QxRefPtr<QxIGeometryCallback>>& getListeners() const { return mListeners; }

    bool getNotifyPOISelectedOnClick() const { return mNotifyPOISelectedOnClick; }
    void setNotifyPOISelectedOnClick(bool notify);
    bool hasID() const { return mHasID; }
    // The "ID" attribute of the node's "query" context; an empty string without one.
    const std::string& getID() const;

    // Takes a reference; the builder registers it as the update callback of the fading node.
    void setAlphaNode(QxAlphaNode* alphaNode);
    QxAlphaNode* getAlphaNode() const { return mAlphaNode.get(); }
    QxEngine::QxVisibilityRamp getVisibilityRamp() const;
    // Gives the alpha node the new ramp (nothing without one). When the fully-invisible distance changes
    // while in a layer, the node's "ramp" context takes it and the layer places the node again, under the
    // host node of that distance. Asks for a redraw in every case.
    void setVisibilityRamp(const QxEngine::QxVisibilityRamp& ramp);

    virtual QxEngine::QxPosition getLocalPosition() const;
    virtual void setLocalPosition(const QxEngine::QxPosition& position);
    // Appends the eight corners of the node's world box ((min x, min y, min z), (max x, min y, min z),
    // (max x, max y, min z), (min x, max y, min z), (min x, max y, max z), (max x, max y, max z),
    // (max x, min y, max z), (min x, min y, max z)) in the scene system; nothing outside a layer.
    virtual void getBoundingPositions(std::vector<QxEngine::QxPosition>& positions) const;

    QxIGeometry* getGeometry() const;

protected:
    void installPickContexts();
    // The node has just joined its layer's host group.
    virtual void joinedLayer(::QxSpatial& node) { (void)node; }
    void uninstallPickContexts();

private:
    // The position in the scene system: relabelled or converted.
    QxEngine::QxPosition toScene(const QxEngine::QxPosition& position, bool relabel) const;
    void leaveLayer(bool relabel, bool keepPosition);

    QxEngine::QxLayer* mLayer = nullptr;
    std::vector<QxEngine::QxRefPtr<QxIGeometryCallback>> mListeners;
    ::QxRefPtr<QxGeometryListenerDispatcher> mDispatcher;
    QxSpatialTag mPickableTag;
    QxSpatialTag mNotifyTag;
    QxSpatialTag mQueryTag;
    QxSpatialTag mRampTag;
    ::QxRefPtr<QxAlphaNode> mAlphaNode;
    bool mNotifyPOISelectedOnClick;
    bool mHasID;
};

} // namespace Qx3DModule
