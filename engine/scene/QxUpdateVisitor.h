#pragma once

#include "bounds/QxCullFrustum.h"
#include "scene/QxNodeVisitor.h"
#include "scene/QxSpatialTag.h"

class QxCamera2;
class QxSpatialTagMap;

// The update pass: runs the update callbacks of the nodes whose update bound lies in the camera's view
// frustum, depth first over the active children, keeping world transforms and world bounds up to date
// on the way (callbacks may move nodes). Subtrees whose cull mode is eCullHidden or eCullInactive are
// skipped; eCullAlways and eCullAlwaysSubtree skip the frustum test for the node itself. A callback that
// changed something this frame must show calls setChanged(), which makes the viewer cull again.
// Run beginFrame() before each pass. Main thread only.
//
// An idle pass (the camera stood still and nothing woke the pass since the last one) skips every node that
// has no update work, none in its subtree, and no dirty transform or bound flag: its callbacks would find
// nothing to do. Every pass keeps each visited group's subtree-work flag up to date from its children.
class QxUpdateVisitor : public QxNodeVisitor
{
public:
    QxUpdateVisitor(QxSpatialTagMap& tagMap, QxCamera2* camera);

    // Clears the changed report and rebuilds the frustum from the camera.
    void beginFrame();
    void setChanged() { mChanged = true; }
    bool hasChanged() const { return mChanged; }
    // Off: every node that is not hidden or inactive runs its callbacks, in the frustum or not.
    void setCullingEnabled(bool enabled) { mCullingEnabled = enabled; }
    bool isCullingEnabled() const { return mCullingEnabled; }
    void setIdle(bool idle) { mIdle = idle; }
    bool isIdle() const { return mIdle; }
    int getCullMode(const QxSpatial& spatial) const;
    const QxSpatialTag& getCullTag() const { return mCullTag; }

    QxCamera2* getCamera() override { return mCamera; }

    using QxNodeVisitor::apply;
    using QxNodeVisitor::enter;
    using QxNodeVisitor::leave;
    void apply(QxSpatial& spatial) override;
    void apply(QxVisual& visual) override;
    bool enter(QxNode& node) override;
    void leave(QxNode& node) override;

private:
    void updateLeaf(QxSpatial& spatial, bool isVisual);
    // Whether the node's callbacks run: by its mode, or by its update bound against the frustum.
    bool passesViewTest(QxSpatial& spatial, int cullMode);
    void updateGroupTransform(QxNode& node);
    // Nothing for an idle pass to do at the node or below it.
    static bool isSettled(const QxSpatial& spatial, bool isGroup);

    QxCamera2* mCamera;
    QxCullFrustum mFrustum;
    QxSpatialTag mCullTag;
    bool mCullingEnabled = true;
    bool mChanged = false;
    bool mIdle = false;
};

// Other parts of the engine know the update pass by this name.
using QxCullBoundsNode = QxUpdateVisitor;
