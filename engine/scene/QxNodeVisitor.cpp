#include "scene/QxNodeVisitor.h"

#include "objects/QxVisual.h"
#include "scene/QxLOD.h"
#include "scene/QxNode.h"
#include "scene/QxPagedLOD.h"
#include "scene/QxSwitch.h"

#include <algorithm>
#include <deque>
#include <vector>

QxNodeVisitor::QxNodeVisitor(int traversalMode, int traversalOrder)
    : mTraversalMode(traversalMode), mTraversalOrder(traversalOrder)
{}

void QxNodeVisitor::apply(QxNode& node)
{
    traverse(node);
}

void QxNodeVisitor::apply(QxSwitch& node)
{
    apply(static_cast<QxNode&>(node));
}

void QxNodeVisitor::apply(QxLOD& node)
{
    apply(static_cast<QxNode&>(node));
}

void QxNodeVisitor::apply(QxPagedLOD& node)
{
    apply(static_cast<QxNode&>(node));
}

void QxNodeVisitor::apply(QxSpatial&) {}

void QxNodeVisitor::apply(QxVisual& visual)
{
    apply(static_cast<QxSpatial&>(visual));
}

bool QxNodeVisitor::enter(QxNode&)
{
    return true;
}

void QxNodeVisitor::leave(QxNode&) {}

bool QxNodeVisitor::enter(QxSwitch& node)
{
    return enter(static_cast<QxNode&>(node));
}

void QxNodeVisitor::leave(QxSwitch& node)
{
    leave(static_cast<QxNode&>(node));
}

bool QxNodeVisitor::enter(QxLOD& node)
{
    return enter(static_cast<QxNode&>(node));
}

void QxNodeVisitor::leave(QxLOD& node)
{
    leave(static_cast<QxNode&>(node));
}

bool QxNodeVisitor::enter(QxPagedLOD& node)
{
    return enter(static_cast<QxNode&>(node));
}

void QxNodeVisitor::leave(QxPagedLOD& node)
{
    leave(static_cast<QxNode&>(node));
}

QxCamera2* QxNodeVisitor::getCamera()
{
    return nullptr;
}

void QxNodeVisitor::traverse(QxSpatial& root)
{
    if (mTraversalOrder == eBreadthFirst)
        traverseBreadthFirst(root);
    else if (mTraversalOrder == eStackedDepthFirst && root.isGroup())
        traverseStacked(*root.asNode());
    else if (root.isGroup())
        traverseDepthFirst(*root.asNode());
}

void QxNodeVisitor::traverseDepthFirst(QxNode& group)
{
    if (!group.enter(*this))
        return;
    if (mDepth == mChildLists.size())
        mChildLists.emplace_back();
    // Taken out of the pool while in use: deeper levels may grow it.
    std::vector<QxSpatial*> children;
    children.swap(mChildLists[mDepth]);
    children.clear();
    ++mDepth;
    group.collectChildren(*this, children);
    for (QxSpatial* child : children)
        if (child)
            child->accept(*this);
    --mDepth;
    mChildLists[mDepth].swap(children);
    group.leave(*this);
}

void QxNodeVisitor::traverseBreadthFirst(QxSpatial& root)
{
    std::deque<QxSpatial*> visitQueue{&root};
    std::deque<QxSpatial*> leaveQueue{&root};
    std::vector<QxSpatial*> children;
    while (!visitQueue.empty()) {
        QxSpatial* node = visitQueue.front();
        visitQueue.pop_front();
        if (node->isGroup()) {
            QxNode* group = node->asNode();
            if (!group->enter(*this)) {
                auto found = std::find(leaveQueue.begin(), leaveQueue.end(), node);
                if (found != leaveQueue.end())
                    leaveQueue.erase(found);
            } else {
                children.clear();
                group->collectChildren(*this, children);
                for (QxSpatial* child : children) {
                    if (!child)
                        continue;
                    visitQueue.push_back(child);
                    leaveQueue.push_back(child);
                }
            }
        } else if (node != &root) {
            node->accept(*this);
        }
        while (!leaveQueue.empty() && (visitQueue.empty() || leaveQueue.front() != visitQueue.front())) {
            QxSpatial* left = leaveQueue.front();
            leaveQueue.pop_front();
            if (left->isGroup())
                left->asNode()->leave(*this);
        }
    }
}

void QxNodeVisitor::traverseStacked(QxNode& root)
{
    // An entry with a null node stands for the leave of the group below it on the stack.
    struct Entry
    {
        QxSpatial* mNode;
        QxNode* mLeave;
    };
    std::vector<Entry> stack{{&root, nullptr}};
    std::vector<QxSpatial*> children;
    while (!stack.empty()) {
        const Entry entry = stack.back();
        stack.pop_back();
        if (entry.mLeave) {
            entry.mLeave->leave(*this);
            continue;
        }
        if (!entry.mNode->isGroup()) {
            entry.mNode->accept(*this);
            continue;
        }
        QxNode* group = entry.mNode->asNode();
        if (!group->enter(*this))
            continue;
        stack.push_back({nullptr, group});
        children.clear();
        group->collectChildren(*this, children);
        // Pushed first to last, so that the last child is taken first.
        for (QxSpatial* child : children)
            if (child)
                stack.push_back({child, nullptr});
    }
}
