#pragma once

#include "renderer/QxRenderNode.h"
#include "scene/QxSpatialTag.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QxAnimationTarget;
class QxBound;
class QxChildBatch;
class QxLOD;
class QxNode;
class QxNodeVisitor;
class QxPagedLOD;
class QxRenderContext;
class QxSpatialCallback;
class QxSpatialContext;
class QxSpatialTagMap;
class QxSwitch;
class QxTransform;
class QxUpdateVisitor;
class QxVisual;

namespace QxEngine {
class QxSpatialPrivate;
}

// The internal scene-graph node. A node has a local transform (to its parent's frame) and a world
// transform, four bounds, tags with contexts, callbacks run by the renderer's passes and named animation
// targets.
//
// The four bounds: the local bound holds the content in the node's own frame; the world bound is the local
// bound in scene coordinates; the bound is the content in the parent's frame (including the local
// transform while getBoundFollowsLocalTransform()); the update bound is the bound in scene coordinates,
// tested against the view by the update pass.
//
// Recomputation is lazy: setters only mark dirty flags on the node and its ancestors, and the renderer's
// transform and update passes recompute what is marked and clear the flags. A node's bounds may be
// conservative (too large) after a change, but are never left too small.
//
// Main thread only, no locks. The parent pointer is not counted: a group holds its children, and clears
// their parent pointers when it lets them go. The rendering core sees spatials as render nodes.
class QxSpatial : public QxRenderNode
{
    QX_DECLARE_CLASS_TYPE(QxSpatial)

public:
    enum CallbackType
    {
        eUpdateCallback = 0,
        eUpdateBoundCallback = 1
    };

    QxSpatial();
    // No parent and no public handle; contexts are cloned and installed on the copy; callbacks and
    // animation targets are not copied (the cloned contexts register their own).
    QxSpatial(const QxSpatial& other);
    QxSpatial& operator=(const QxSpatial&) = delete;
    ~QxSpatial() override;

    virtual QxSpatial* clone() const;
    virtual bool isGroup() const { return false; }
    virtual QxVisual* asVisual() { return nullptr; }
    virtual QxNode* asNode() { return nullptr; }
    virtual QxSwitch* asSwitch() { return nullptr; }
    virtual QxLOD* asLOD() { return nullptr; }
    virtual QxPagedLOD* asPagedLOD() { return nullptr; }

    virtual void setWorldTransformDirty(bool dirty, bool propagate);
    virtual void setLocalBoundDirty(bool dirty, bool propagate);
    virtual void updateLocalBound() {}
    virtual void updateWorldBound() {}
    virtual void updateBound() {}
    // Serves a set update-bound flag: the bound carried into scene coordinates by the parent's world
    // transform.
    virtual void computeUpdateBound();
    virtual void accept(QxNodeVisitor& visitor);

    // The render node: the world transform's matrix; the world bound's centre (the world origin without a
    // bound); no model and z-index 0 (visuals give theirs).
    const QxMatrix4f& getDrawWorldMatrix() const override;
    QxVec3f getDrawSortCentre() const override;
    QxModel* getDrawModel() const override { return nullptr; }
    // What the rendering core's bins and draw list hand back is what the cull gave them: spatials.
    static QxSpatial* fromRenderNode(QxRenderNode* node) { return static_cast<QxSpatial*>(node); }

    const std::string& getName() const;
    void setName(const std::string& name);

    QxSpatial* getParent() const { return mParent; }
    // Only stores the pointer: the group operations keep it consistent.
    // A batched mark is the parent's batch's: a node that changes parent leaves it behind.
    void setParent(QxSpatial* parent)
    {
        if (parent != mParent)
            mIsBatched = false;
        mParent = parent;
    }
    // Removes the node from its group. This may drop the last reference to the node.
    void detachFromParent();
    // The live scene is the tree under the viewer's root, which the viewer marks; what a load thread
    // builds is not in it until the main thread attaches it. Walks the parents: meant for checks.
    void setLiveSceneRoot(bool root) { mIsLiveSceneRoot = root; }
    bool isInLiveScene() const;

    // The world transform, else the local transform, else the shared identity.
    const QxTransform& getWorldTransform() const;
    QxTransform& editWorldTransform();
    const QxTransform& getLocalTransform() const;
    // Whether the node has a local transform of its own (getLocalTransform gives the identity otherwise).
    bool hasLocalTransform() const { return mLocalTransform.get() != nullptr; }
    // Creates the local transform on first use. Marks the parent's local bound dirty and, while the bound
    // follows the local transform, the bound. Callers then call setWorldTransformDirty(true, true).
    QxTransform& editLocalTransform();

    bool isWorldTransformDirty() const { return mIsWorldTransformDirty; }
    bool isDescendantTransformDirty() const { return mIsDescendantTransformDirty; }
    bool isWorldBoundDirty() const { return mIsWorldBoundDirty; }
    bool isLocalBoundDirty() const { return mIsLocalBoundDirty; }
    bool isBoundDirty() const { return mIsBoundDirty; }
    bool isUpdateBoundDirty() const { return mIsUpdateBoundDirty; }
    bool isTransformChanged() const { return mIsTransformChanged; }
    bool isContextDirty() const { return mIsContextDirty; }

    void setWorldBoundDirty(bool dirty, bool propagate);
    void setBoundDirty(bool dirty, bool propagate);
    void setDescendantTransformDirty(bool dirty, bool propagate);
    void setUpdateBoundDirty(bool dirty) { mIsUpdateBoundDirty = dirty; }
    void setTransformChanged(bool changed) { mIsTransformChanged = changed; }
    // Setting propagates to the ancestors, so the root tells the viewer to rebuild its bins.
    void setContextDirty(bool dirty);

    bool getBoundFollowsLocalTransform() const { return mBoundFollowsLocalTransform; }
    void setBoundFollowsLocalTransform(bool follows) { mBoundFollowsLocalTransform = follows; }

    // The setters take ownership and change no flag, except setBound (see below).
    QxBound* getLocalBound() const { return mLocalBound.get(); }
    void setLocalBound(QxBound* bound);
    QxBound* getWorldBound() const { return mWorldBound.get(); }
    void setWorldBound(QxBound* bound);
    QxBound* getUpdateBound() const { return mUpdateBound.get(); }
    void setUpdateBound(QxBound* bound);
    QxBound* getBound() const { return mBound.get(); }
    // Marks the update bound dirty here and the bound and update bound dirty on every ancestor.
    void setBound(QxBound* bound);

    const std::set<QxSpatialTag>& getTags() const;
    bool hasTag(const QxSpatialTag& tag) const;
    // Inserts or erases the tag only: a context attached under it stays attached.
    void setTag(const QxSpatialTag& tag, bool on);

    bool hasContext(const QxSpatialTag& tag) const;
    QxSpatialContext* getContext(const QxSpatialTag& tag) const;
    // A context attaches (tag added, then the context's install; a context already under the tag is
    // released without uninstall); null detaches (tag erased, the context's uninstall, then released).
    void setContext(const QxSpatialTag& tag, QxSpatialContext* context);

    // While the update callbacks run, additions and removals wait until all have run; removals are then
    // applied before additions.
    void addUpdateCallback(QxSpatialCallback* callback);
    void removeUpdateCallback(QxSpatialCallback* callback);
    const std::vector<QxRefPtr<QxSpatialCallback>>& getUpdateCallbacks() const { return mUpdateCallbacks; }
    // A resting callback keeps its place in the list but is neither run nor asked for work until it is woken,
    // by whatever gives it work again: a node whose callback has nothing to do most of the time pays nothing
    // for it at a pass. Only the first eight callbacks of a node can rest: false, and the callback stays
    // awake, for any other or one that is not listed. Waking sets the node's update work (markUpdateWork).
    bool setUpdateCallbackResting(const QxSpatialCallback* callback, bool resting);
    bool isUpdateCallbackResting(const QxSpatialCallback* callback) const;
    void runUpdateCallbacks(QxUpdateVisitor* visitor);
    // The update work of the node (one of its update callbacks had work left after it last ran, or was
    // added since) and of its subtree (as the update pass last saw the children): an idle pass skips a node
    // with neither. Both start set on a new node.
    bool hasUpdateWork() const { return mHasUpdateWork; }
    bool hasDescendantUpdateWork() const { return mHasDescendantUpdateWork; }
    // Sets the node's work, and the subtree work of its ancestors.
    void markUpdateWork();
    // The update pass's own bookkeeping, once it has seen the children.
    void setDescendantUpdateWork(bool work) { mHasDescendantUpdateWork = work; }

    void addUpdateBoundCallback(QxSpatialCallback* callback);
    void removeUpdateBoundCallback(QxSpatialCallback* callback);
    const std::vector<QxRefPtr<QxSpatialCallback>>& getUpdateBoundCallbacks() const
    {
        return mUpdateBoundCallbacks;
    }
    void runUpdateBoundCallbacks(QxNodeVisitor* visitor);

    // Asks the memory for what the passes read of the node beyond its own lines, without waiting for it:
    // the objects it points to (stage 0), then the callbacks its lists point to (stage 1, once the lists
    // have come). Walks call it for the nodes they will reach soon.
    void prefetchWalkData(int stage) const;
    // What the passes read of the node, its own lines included, appended to `out` while it has room (`count`
    // grows, up to `capacity`), for a walk that keeps it to ask for it all at once the next time. An entry
    // is an address of at least 8-byte alignment with the number of lines that follow it in its low three
    // bits (walkDataAddress and walkDataLines decode it).
    virtual void collectWalkData(std::uintptr_t* out, std::size_t& count, std::size_t capacity) const;
    // What the cull reads of the node, in the same entries: its own lines, world bound and render context, a
    // group's child list, and the way to its context under `cullTag` when it has one; none of what only the
    // update passes read (transforms, other bounds, callbacks).
    virtual void collectCullWalkData(const QxSpatialTag& cullTag, std::uintptr_t* out, std::size_t& count,
                                     std::size_t capacity) const;
    // Appends an entry for the `bytes` at `object` (none for null, for an address not 8-byte aligned or
    // when `out` is full).
    static void addWalkData(const void* object, std::size_t bytes, std::uintptr_t* out, std::size_t& count,
                            std::size_t capacity);
    static const char* walkDataAddress(std::uintptr_t entry)
    {
        return reinterpret_cast<const char*>(entry & ~std::uintptr_t(7));
    }
    static unsigned walkDataLines(std::uintptr_t entry) { return unsigned(entry & 7u) + 1u; }

    // Whether the node is walked in both update passes by its group's batch (QxChildBatch) instead of by the
    // viewer's passes themselves. A group clears it on a child it lets go.
    bool isBatched() const { return mIsBatched; }
    void setBatched(bool batched) { mIsBatched = batched; }
    // The batch the viewer's passes hand this group to when they enter it; null for none. Set once: the
    // group holds it for its lifetime.
    QxChildBatch* getChildBatch() const;
    bool hasChildBatch() const { return mHasChildBatch; }
    void setChildBatch(QxChildBatch* batch);

    QxRenderContext* getRenderContext() const { return mRenderContext.get(); }
    void setRenderContext(QxRenderContext* context);
    // Creates an empty render context on first use.
    QxRenderContext* editRenderContext();

    // Stores the target under the name, replacing an earlier one.
    void setAnimationTarget(const std::string& name, QxAnimationTarget* target);
    void removeAnimationTarget(const std::string& name);
    QxAnimationTarget* getAnimationTarget(const std::string& name) const;
    // The named target, created on demand: the material channels ("ambient", "diffuse", "specular",
    // "emission", "shininess", "texEnvCombine") attach an animatable material under "anmMaterial"; the
    // transform channels ("position", "orientation", "scale") attach an animation stack under
    // "animationStack", only for a node tagged "animatable" whose local transform is rotation-and-scale.
    // Null for any other name or when nothing could be attached.
    QxAnimationTarget* findAnimatable(const std::string& name, QxSpatialTagMap& tagMap);

    QxEngine::QxSpatialPrivate* getPrivate() const;
    void setPrivate(QxEngine::QxSpatialPrivate* spatialPrivate);

protected:
    // What collectWalkData gives for the node, its own lines being the first `ownBytes` of it: a kind with
    // members the passes read gives their size with its own.
    void collectSpatialWalkData(std::size_t ownBytes, std::uintptr_t* out, std::size_t& count,
                                std::size_t capacity) const;
    void collectSpatialCullWalkData(std::size_t ownBytes, const QxSpatialTag& cullTag, std::uintptr_t* out,
                                    std::size_t& count, std::size_t capacity) const;

private:
    // Deferred changes, tags, contexts, names, animation targets and the public object: made on first use,
    // out of the way of what the passes read.
    struct Extras;
    Extras& editExtras();
    // A run of the update-bound callbacks under way.
    struct BoundCallbackRun;
    // Gives the runs under way a copy of the list before it changes.
    void keepBoundCallbacksForRuns();

    // The passes read these of every node they walk, every frame: together, a node takes a few cache lines
    // of the memory a frame streams through, the group's children included.
    QxSpatial* mParent = nullptr;
    bool mIsWorldTransformDirty = true;
    bool mIsDescendantTransformDirty = true;
    bool mIsWorldBoundDirty = true;
    bool mIsLocalBoundDirty = true;
    bool mIsBoundDirty = true;
    bool mIsUpdateBoundDirty = true;
    bool mIsTransformChanged = true;
    // Set on a new node so that the first cull after it joins the scene rebuilds the bins.
    bool mIsContextDirty = true;
    bool mIsRunningCallbacks = false;
    // Additions or removals wait for the update callbacks' run to end.
    bool mHasDeferredCallbackChanges = false;
    bool mHasUpdateWork = true;
    bool mHasDescendantUpdateWork = true;
    bool mBoundFollowsLocalTransform = true;
    bool mIsBatched = false;
    // Set once or seldom, and read where a node's few bytes count less: one byte for both, so that the
    // resting marks take no room of their own.
    bool mIsLiveSceneRoot : 1 = false;
    bool mHasChildBatch : 1 = false;
    // One bit per resting update callback, by its place among the first eight of the list.
    std::uint8_t mRestingUpdateCallbacks = 0;
    // One bit per tag value modulo 64 of the tags with a context: every pass asks every node for its cull
    // context, which most nodes do not have although they hold others.
    std::uint64_t mContextBits = 0;
    QxRefPtr<QxRenderContext> mRenderContext;
    QxRefPtr<QxTransform> mWorldTransform;
    QxRefPtr<QxTransform> mLocalTransform;
    QxRefPtr<QxBound> mWorldBound;
    QxRefPtr<QxBound> mLocalBound;
    QxRefPtr<QxBound> mBound;
    QxRefPtr<QxBound> mUpdateBound;
    std::vector<QxRefPtr<QxSpatialCallback>> mUpdateCallbacks;
    std::vector<QxRefPtr<QxSpatialCallback>> mUpdateBoundCallbacks;
    // The innermost run of the update-bound callbacks on this node, if any.
    BoundCallbackRun* mBoundCallbackRuns = nullptr;
    std::unique_ptr<Extras> mExtras;
};
