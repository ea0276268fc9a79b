#pragma once

#include "bounds/QxCullFrustum.h"
#include "foundation/QxRefPtr.h"
#include "renderbins/QxRenderContextStack.h"
#include "scene/QxNodeVisitor.h"
#include "scene/QxSpatialTag.h"
#include "transforms/QxTransform.h"

#include <vector>

class QxBound;
class QxCamera2;
class QxDrawList;
class QxRenderBinRegistry;
class QxSpatialTagMap;

// The cull: decides which visuals a frame draws and in which render bin each goes, and measures the depth
// range of what it drew, from which the viewer sets the camera's near and far planes.
//
// A frame: reset(false), then root.accept(visitor), then flush(). The walk is depth first over the active
// children (enabled switch children, levels of detail in range of the camera), each group's children from
// the last to the first: among siblings in an unsorted bin the last child is drawn first.
//
// A visual is drawn when its cull mode allows it and, without a mode, when its world bound is valid and
// at least partly inside the camera's frustum; a group is entered under the same rule, and a plane its
// bound lies fully inside is not tested again below it. The bin is the one the innermost render context
// on the way names, else the registry's "scene" bin. The world bounds must be current: the transform and
// update passes run first. Main thread only.
class QxCullVisitor : public QxNodeVisitor
{
public:
    // All four are the viewer's and must outlive the visitor.
    QxCullVisitor(QxRenderBinRegistry* registry, QxSpatialTagMap& tagMap, QxCamera2* camera,
                  QxDrawList* renderQueue);
    // Releases the debug records and what the render queue holds; the bins keep their items.
    ~QxCullVisitor() override;

    // Off: groups are entered untested and hand no render context down; visuals are drawn without a frustum
    // test. Cull modes still apply.
    void setCullingEnabled(bool enabled) { mCullingEnabled = enabled; }
    bool isCullingEnabled() const { return mCullingEnabled; }
    // Off by default: the bounds of the groups tagged for debugging are recorded only for a frame that
    // shows them. Every point carries such a tag, and copying its bound each frame is not free.
    void setRecordingDebugBounds(bool recording) { mRecordingDebugBounds = recording; }
    bool isRecordingDebugBounds() const { return mRecordingDebugBounds; }

    // Empties the debug records and the render queue (keeping its storage). Unless keepFrame: rebuilds the
    // frustum from the camera, resets every bin and restarts the depth range.
    void reset(bool keepFrame);
    // Hands the bins' items to the render queue, bin after bin.
    void flush();

    QxCamera2* getCamera() override { return mCamera; }

    using QxNodeVisitor::apply;
    using QxNodeVisitor::enter;
    using QxNodeVisitor::leave;
    void apply(QxSpatial& spatial) override;
    void apply(QxVisual& visual) override;
    bool enter(QxNode& node) override;
    void leave(QxNode& node) override;

    void applyVisual(QxVisual& visual);
    // Whether to descend into the group; leaveNode must follow a true answer.
    bool enterNode(QxNode& node);
    void leaveNode(QxNode& node);
    void addToBin(QxVisual& visual);
    // Copies both.
    void addDebugBound(const QxBound& bound, const QxTransform& transform);

    struct DebugBound
    {
        QxRefPtr<QxBound> mBound;
        QxTransform mTransform;
    };
    // The bounds recorded since the last reset for the groups tagged for it, while recording is on; nothing
    // draws them.
    const std::vector<DebugBound>& getDebugBounds() const { return mDebugBounds; }
    const QxCullFrustum& getFrustum() const { return mFrustum; }
    const QxRenderContextStack& getRenderContexts() const { return mRenderContexts; }

    // View depths of what was drawn, for the clip planes: the nearest, at least 0.01 (+infinity when nothing
    // with a valid bound was drawn) and the farthest, at least 1 (0.1 when nothing was).
    float mMinDepth;
    float mMaxDepth;

private:
    // Records the node's bounds for each debug tag it carries.
    void recordDebugBounds(QxNode& node);

    QxRenderBinRegistry* mRegistry;
    QxCamera2* mCamera;
    QxDrawList* mRenderQueue;
    QxCullFrustum mFrustum;
    QxRenderContextStack mRenderContexts;
    std::vector<DebugBound> mDebugBounds;
    // The bound objects of the last frame's debug bounds, taken again by this frame's: the tagged groups are
    // walked every frame.
    std::vector<QxRefPtr<QxBound>> mSpareDebugBounds;
    QxSpatialTag mCullTag;
    QxSpatialTag mDebugLocalUpdateBoundsTag;
    QxSpatialTag mDebugUpdateBoundsTag;
    QxSpatialTag mDebugLocalBoundsTag;
    QxSpatialTag mDebugParentLocalBoundsTag;
    QxSpatialTag mDebugWorldBoundsTag;
    bool mCullingEnabled = true;
    bool mRecordingDebugBounds = false;
};
