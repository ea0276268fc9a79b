#pragma once

#include "scene/QxCullFrustum.h"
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
    int getCullMode(const QxSpatial& spatial) const;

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

    QxCamera2* mCamera;
    QxCullFrustum mFrustum;
    QxSpatialTag mCullTag;
    bool mCullingEnabled = true;
    bool mChanged = false;
};

// Other parts of the engine know the update pass by this name.
using QxCullBoundsNode = QxUpdateVisitor;
