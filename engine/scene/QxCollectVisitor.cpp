/*
 * Appends each visual it is applied to, without looking for duplicates.
 */
#include "scene/QxCollectVisitor.h"

#include "objects/QxVisual.h"

QxCollectVisitor::QxCollectVisitor() : QxNodeVisitor(eTraverseAllChildren, eDepthFirst) {}

QxCollectVisitor::~QxCollectVisitor() = default;

void QxCollectVisitor::apply(QxVisual& visual)
{
    mVisuals.emplace_back(&visual);
}
