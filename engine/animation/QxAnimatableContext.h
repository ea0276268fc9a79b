#pragma once

#include "scene/QxSpatialContext.h"
#include "scene/QxSpatialTag.h"

// Marks a node whose transform animations may drive (installed under the "animatable" tag), and makes the
// node's local animation node on demand: a plain node named "qx_local_animation_node" put between a node
// of the subtree and that node's children, which takes the animations meant to move the node's content
// within it (a bobbing marker, a turning model) without touching the node's own transform. Main thread
// only.
class QxAnimatableContext : public QxSpatialContext
{
    QX_DECLARE_CLASS_TYPE(QxAnimatableContext)

public:
    // The local node goes below the node reached by descending depth - 1 levels of single children (points
    // use 3, models 1); it carries the tag (an invalid tag gives none).
    explicit QxAnimatableContext(int depth = 1, const QxSpatialTag& tag = QxSpatialTag());
    QxAnimatableContext(const QxAnimatableContext&) = delete;
    QxAnimatableContext& operator=(const QxAnimatableContext&) = delete;
    ~QxAnimatableContext() override;

    QxSpatialContext* clone() const override;
    void install(QxSpatial*, const QxSpatialTag&) override {}
    void uninstall(QxSpatial*) override {}

    // Once made, the first node of the spatial's subtree (breadth first) named as the local node, or null.
    // Otherwise it is made now: every child of the node `depth - 1` single-child levels below the spatial
    // moves, in order, under the new node, which becomes that node's only child. Null, and nothing made,
    // when the spatial is not a group or a level on the way does not have exactly one child that is a
    // group.
    QxSpatial* getLocalAnimationNode(QxSpatial* spatial);

    int getDepth() const { return mDepth; }
    bool isCreated() const { return mCreated; }

private:
    int mDepth;
    bool mCreated = false;
    QxSpatialTag mTag;
};
