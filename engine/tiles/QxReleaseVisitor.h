#pragma once

#include "scene/QxNodeVisitor.h"

// Takes a subtree apart so that its nodes are freed: applied to a group (root.accept(visitor)), it clears
// every child's parent and drops the group's reference to it, without visiting the children; each child
// is freed with its last reference and releases its own children in turn, while a child held elsewhere
// survives, detached. For a paged level of detail it first tells each slot's unloader (with the node) and
// cancels each pending request. Main thread.
class QxReleaseVisitor : public QxNodeVisitor
{
public:
    QxReleaseVisitor() : QxNodeVisitor(eTraverseAllChildren, eBreadthFirst) {}

    using QxNodeVisitor::apply;
    void apply(QxNode& node) override;
    void apply(QxPagedLOD& node) override;
};
