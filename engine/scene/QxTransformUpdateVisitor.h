#pragma once

#include "scene/QxNodeVisitor.h"
#include "scene/QxSpatialTag.h"

class QxSpatialTagMap;

// The transform pass (also called the bound pass): brings world transforms and bounds in the parent's
// frame up to date, depth first over all children, descending only into subtrees where something is dirty.
// Runs the update-bound callbacks of the nodes whose bound it recomputes. Subtrees whose cull mode is
// eCullHidden are skipped unless the visitor includes hidden nodes. Main thread only.
class QxTransformUpdateVisitor : public QxNodeVisitor
{
public:
    QxTransformUpdateVisitor(QxSpatialTagMap& tagMap, bool includeHidden);

    using QxNodeVisitor::apply;
    using QxNodeVisitor::enter;
    using QxNodeVisitor::leave;
    void apply(QxSpatial& spatial) override;
    void apply(QxVisual& visual) override;
    bool enter(QxNode& node) override;
    void leave(QxNode& node) override;

    bool getIncludeHidden() const { return mIncludeHidden; }

    // World transform := parent's world transform * local transform (the local transform for a root);
    // then the world-transform flag is cleared and the world bound (with the ancestors') and the update
    // bound are marked dirty. Shared by the transform and update passes.
    static void updateWorldTransform(QxSpatial& spatial);
    // The world transform of `spatial` as the pass would leave it, bringing up to date only the nodes on
    // the way down from its root: reading one node's place costs its depth, not the size of its scene. The
    // children of a node brought up to date are marked for the next pass, as the pass itself marks them.
    static void updateWorldTransformPath(QxSpatial& spatial);

private:
    // Whether the world transform of `spatial` was recomputed (its own or an ancestor's was stale).
    static bool refreshPath(QxSpatial& spatial);
    void updateBoundStep(QxSpatial& spatial);
    void runBatch(QxNode& node);

    QxSpatialTag mCullTag;
    bool mIncludeHidden;
};

// Other parts of the engine know the transform pass by this name.
using QxCullGroupNode = QxTransformUpdateVisitor;
