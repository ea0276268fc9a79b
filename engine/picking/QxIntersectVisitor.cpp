/*
 * Joins a depth-first scene traversal to the triangle intersector by passing each visited visual
 * to intersect, where the tag and model checks are made.
 */
#include "picking/QxIntersectVisitor.h"

#include "objects/QxVisual.h"

QxIntersectVisitor::QxIntersectVisitor(int traversalMode) : QxNodeVisitor(traversalMode, eDepthFirst) {}

QxIntersectVisitor::QxIntersectVisitor(const std::set<std::uint32_t>& tags, int traversalMode)
    : QxNodeVisitor(traversalMode, eDepthFirst), QxIntersector(tags)
{}

QxIntersectVisitor::~QxIntersectVisitor() = default;

void QxIntersectVisitor::apply(QxVisual& visual)
{
    intersect(&visual);
}
