/*
 * Groups are matched in enter() and other spatials in apply(); neither replaces a result already
 * set, so each search needs a fresh visitor.
 */
#include "scene/QxFindNodeByNameVisitor.h"

#include "scene/QxNode.h"

QxFindNodeByNameVisitor::QxFindNodeByNameVisitor(const std::string& name)
    : QxNodeVisitor(eTraverseAllChildren, eBreadthFirst), mName(name)
{}

bool QxFindNodeByNameVisitor::enter(QxNode& node)
{
    if (mResult)
        return false;
    if (node.getName() == mName) {
        mResult = &node;
        return false;
    }
    return true;
}

void QxFindNodeByNameVisitor::apply(QxSpatial& spatial)
{
    if (!mResult && spatial.getName() == mName)
        mResult = &spatial;
}
