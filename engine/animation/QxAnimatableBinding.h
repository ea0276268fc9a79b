#pragma once

#include "scene/QxSpatialCallback.h"
#include "scene/QxSpatialTag.h"

#include <list>
#include <map>
#include <memory>
#include <string>

class QxChannelBinding;
class QxEngineAnimation;
class QxSpatialTagMap;

// What makes the animations of an animation context move things: one update callback of the context's
// node. For each attached animation (by its name in the context) it keeps the channel bindings that connect
// the animation's channels to animation targets of the node or its subtree. Every frame it sets the
// targets of the animations that play past their start time and finishes those whose run ended.
// Main thread only.
class QxAnimatableBinding : public QxSpatialCallback
{
public:
    using ChannelBindings = std::list<std::unique_ptr<QxChannelBinding>>;

    // The tag of the animation context that made it: the binding finds its context on the node by it.
    explicit QxAnimatableBinding(const QxSpatialTag& tag);
    QxAnimatableBinding(const QxAnimatableBinding&) = delete;
    QxAnimatableBinding& operator=(const QxAnimatableBinding&) = delete;
    // Lets every target go, as detach does.
    ~QxAnimatableBinding() override;

    // Binds each channel of the animation, in order, to the target it names: on the spatial itself (empty
    // node name), on the spatial's local animation node ("qx_local_animation_node", made by the spatial's
    // animatable context; none without that context), or on the first node of that name in the spatial's
    // subtree, breadth first. The target is the node's animatable of the channel's target name (made on
    // demand for transforms and materials, QxSpatial::findAnimatable; without a tag map only the node's own
    // targets). A channel without functor, without node or target, or whose target another channel
    // drives already, is skipped: the first attachment wins. Each bound node's bound is marked dirty.
    void attach(const std::string& name, QxEngineAnimation* animation, QxSpatial* spatial,
                QxSpatialTagMap* tagMap);
    // Lets the targets of the name's channels go.
    void detach(const std::string& name);
    // Sets the name's targets at the animation's stored cursor, or at the cursor evaluated now (which may
    // end the run).
    void apply(const std::string& name, QxEngineAnimation* animation, bool useStoredCursor);

    const std::map<std::string, ChannelBindings>& getBindings() const { return mBindings; }

    void notifyUpdateBound(QxSpatial::CallbackType type, QxSpatial* spatial, QxNodeVisitor* visitor) override;
    // The update traversal's call: see the class comment. Each application or finish reports a scene
    // change to the visitor.
    void notifyUpdate(QxSpatial::CallbackType type, QxSpatial* spatial, QxUpdateVisitor* visitor) override;
    // While the node's context holds animations (a new one wakes the pass).
    bool hasPendingWork() const override { return mHasAnimations; }
    // Nothing of itself while it rests.
    void collectWalkData(std::uintptr_t* out, std::size_t& count, std::size_t capacity) const override;

    // The binding rests among the node's callbacks (QxSpatial::setUpdateCallbackResting) once a run finds
    // none of the context's animations playing, ended or attached: most nodes with a context have nothing
    // to animate at most frames. Its context wakes it when an animation comes or is attached (started).
    void wake(QxSpatial* spatial);
    bool isResting() const { return mResting; }

private:
    void rest(QxSpatial* spatial);

    std::map<std::string, ChannelBindings> mBindings;
    bool mHasAnimations = true;
    bool mResting = false;
    QxSpatialTag mTag;
};
