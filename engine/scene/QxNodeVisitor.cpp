#include "scene/QxNodeVisitor.h"

#include "lod/QxLOD.h"
#include "lod/QxSwitch.h"
#include "objects/QxVisual.h"
#include "scene/QxChildBatch.h"
#include "scene/QxNode.h"
#include "tiles/QxPagedLOD.h"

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

namespace {

// The sibling's own lines, then two steps a level: deep enough for a point's chain. The chain is walked again
// from the sibling at each step.
constexpr unsigned mscLookAheadSteps = 17;
// The places of the stacked walk looked through for the next node: the leaves of the groups a subtree is in.
constexpr std::size_t mscStackLookAheadScan = 16;
// How many children ahead of the stacked walk a batch fetches a child's subtree.
constexpr std::size_t mscBatchFetchAhead = 4;

QxSpatial* firstChild(QxSpatial* node)
{
    QxNode* group = node->asNode();
    if (!group)
        return nullptr;
    const auto& children = group->getChildren();
    return children.empty() ? nullptr : children.front().get();
}

// The lines of the node that the passes read first.
void prefetchNode(const QxSpatial* node)
{
    const char* bytes = reinterpret_cast<const char*>(node);
    for (int line = 0; line < 4; ++line)
        __builtin_prefetch(bytes + 64 * line);
}

// One step of a look-ahead down the chain of first children from `node`, `step` counting from 0: the node's
// own lines, then at each level what a pass reads of the node beyond them, then the next node's lines. The
// chain is read afresh from `node` at each step: the walk's callbacks may have changed it since. The cull
// reads of a node only its world bound, its render context and its child list (`cullOnly`); the other
// passes read its transforms, bounds and callbacks too.
void stepChain(QxSpatial* node, unsigned& step, bool cullOnly)
{
    if (node && step == 0) {
        prefetchNode(node);
        ++step;
        return;
    }
    const unsigned level = step - 1;
    for (unsigned down = 0; node && down < level / 2; ++down)
        node = firstChild(node);
    if (!node) {
        step = mscLookAheadSteps;
        return;
    }
    if (level % 2 == 0) {
        if (cullOnly) {
            for (const void* object : {static_cast<const void*>(node->getWorldBound()),
                                       static_cast<const void*>(node->getRenderContext())})
                if (object)
                    __builtin_prefetch(object);
        } else {
            node->prefetchWalkData(0);
        }
        if (const QxNode* group = node->asNode())
            __builtin_prefetch(group->getChildren().data());
    } else {
        if (!cullOnly)
            node->prefetchWalkData(1);
        if (const QxSpatial* child = firstChild(node))
            prefetchNode(child);
    }
    ++step;
}

// Flips the turn of a pair of look-aheads: the one whose turn it is, or the other when that one has finished;
// null when both have. Called twice at every group entered, so it stays in line with its callers.
template <class LookAhead> LookAhead* takeTurn(LookAhead (&lookAheads)[2], unsigned& turn)
{
    turn ^= 1u;
    if (!lookAheads[turn].isDone())
        return &lookAheads[turn];
    return lookAheads[turn ^ 1u].isDone() ? nullptr : &lookAheads[turn ^ 1u];
}

} // namespace

bool QxNodeVisitor::LookAhead::isDone() const
{
    return mStep >= mscLookAheadSteps;
}

void QxNodeVisitor::startLookAhead(LookAhead& lookAhead, std::size_t index)
{
    lookAhead.mIndex = index;
    lookAhead.mStep = 0;
    const std::vector<QxSpatial*>& list = mChildLists[mLookAheadDepth];
    if (index >= list.size() || !list[index])
        lookAhead.mStep = mscLookAheadSteps;
}

void QxNodeVisitor::updateLookAhead(std::size_t depth, std::size_t index)
{
    // The walk reaches the child at `index` of the list at `depth`. Siblings taken at this depth move on a
    // place. Siblings of an enclosing group's walk are still ahead, unless there is nothing left to fetch
    // of them; siblings set deeper belong to a subtree done with.
    LookAhead& near = mLookAheads[0];
    LookAhead& far = mLookAheads[1];
    if (mLookAheadDepth == depth && near.mIndex <= index) {
        if (far.mIndex == index + 1) {
            near = far;
            startLookAhead(far, index + 2);
            return;
        }
    } else if (mLookAheadDepth < depth && !(near.isDone() && far.isDone())) {
        return;
    }
    mLookAheadDepth = depth;
    startLookAhead(near, index + 1);
    startLookAhead(far, index + 2);
}

void QxNodeVisitor::stepLookAhead()
{
    // Only the list of a group whose children are being walked holds nodes the walk keeps alive.
    if (mLookAheadDepth >= mDepth || mLookAheadDepth >= mChildLists.size())
        return;
    LookAhead* lookAhead = takeTurn(mLookAheads, mLookAheadTurn);
    if (!lookAhead)
        return;
    const std::vector<QxSpatial*>& list = mChildLists[mLookAheadDepth];
    stepChain(lookAhead->mIndex < list.size() ? list[lookAhead->mIndex] : nullptr, lookAhead->mStep, false);
}

void QxNodeVisitor::traverseDepthFirst(QxNode& group)
{
    if (!group.enter(*this))
        return;
    // A step for each sibling ahead at each group entered: a walk that skips the groups it reaches (an idle
    // pass) does not fetch what it will not read.
    stepLookAhead();
    stepLookAhead();
    const std::size_t depth = mDepth;
    if (mChildLists.size() <= depth)
        mChildLists.resize(depth + 1);
    mChildLists[depth].clear();
    group.collectChildren(*this, mChildLists[depth]);
    struct DepthRestore
    {
        std::size_t& mDepth;
        std::size_t mValue;
        ~DepthRestore() { mDepth = mValue; }
    } restore{mDepth, depth};
    mDepth = depth + 1;
    // Indexed afresh each time: deeper levels may grow the outer list, which moves the inner ones.
    for (std::size_t i = 0; i < mChildLists[depth].size(); ++i) {
        QxSpatial* child = mChildLists[depth][i];
        if (!child)
            continue;
        updateLookAhead(depth, i);
        child->accept(*this);
    }
    mDepth = depth;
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

void QxNodeVisitor::startStackLookAhead(LookAhead& lookAhead, std::size_t base, std::size_t below)
{
    // The nearest node below the place given; the leaves between belong to groups still open. Looked for
    // among a few places only, so that a walk down a deep chain does not scan the whole stack at each group.
    lookAhead.mIndex = mscNoLookAhead;
    lookAhead.mStep = mscLookAheadSteps;
    const std::size_t last = below - base > mscStackLookAheadScan ? below - mscStackLookAheadScan : base;
    for (std::size_t index = below; index > last;) {
        --index;
        if (mStack[index].first) {
            lookAhead.mIndex = index;
            lookAhead.mStep = 0;
            return;
        }
    }
}

void QxNodeVisitor::updateStackLookAhead(std::size_t base, std::size_t index)
{
    // The walk takes the node at place `index`. A look-ahead at or above it has been reached or left with
    // its subtree; the farther one, still below, becomes the nearer one and keeps what it has fetched.
    LookAhead& near = mStackLookAheads[0];
    LookAhead& far = mStackLookAheads[1];
    if (near.mIndex != mscNoLookAhead && near.mIndex < index)
        return;
    if (far.mIndex != mscNoLookAhead && far.mIndex < index)
        near = far;
    else
        startStackLookAhead(near, base, index);
    if (near.mIndex == mscNoLookAhead)
        far = near;
    else
        startStackLookAhead(far, base, near.mIndex);
}

void QxNodeVisitor::stepStackLookAhead()
{
    if (LookAhead* lookAhead = takeTurn(mStackLookAheads, mStackLookAheadTurn))
        stepChain(mStack[lookAhead->mIndex].first, lookAhead->mStep, true);
}

void QxNodeVisitor::startBatchAhead(QxNode& group, std::size_t base)
{
    // Children the walk hands to the batch are not on the stack; an inner group's batch waits for the
    // outer's children to be done.
    QxChildBatch* batch = group.getChildBatch();
    if (!batch || usesBatches() || !mFetchesThroughBatches || mBatchAhead.mBatch)
        return;
    mBatchAhead = {batch, &group, base};
    // The walk takes the last child first.
    const std::size_t end = mStack.size();
    for (std::size_t place = end; place > base && end - place < mscBatchFetchAhead;) {
        --place;
        batch->fetchAhead(mStack[place].first, place - base);
    }
}

void QxNodeVisitor::stepBatchAhead(const QxSpatial& node, std::size_t place)
{
    // A place holds the group's child until the walk takes it, then the child's own descendants.
    if (place < mBatchAhead.mBase || node.getParent() != mBatchAhead.mGroup)
        return;
    const std::size_t ahead = place - mBatchAhead.mBase;
    if (ahead >= mscBatchFetchAhead)
        mBatchAhead.mBatch->fetchAhead(mStack[place - mscBatchFetchAhead].first, ahead - mscBatchFetchAhead);
}

void QxNodeVisitor::traverseStacked(QxNode& root)
{
    // An entry with a null node stands for the leave of the group in its second member.
    const std::size_t base = mStack.size();
    // A walk started inside another looks ahead in its own entries only, and gives the outer walk back its
    // look-ahead as it was.
    struct LookAheadRestore
    {
        LookAhead (&mLookAheads)[2];
        LookAhead mSaved[2];
        ~LookAheadRestore()
        {
            mLookAheads[0] = mSaved[0];
            mLookAheads[1] = mSaved[1];
        }
    } restore{mStackLookAheads, {mStackLookAheads[0], mStackLookAheads[1]}};
    struct BatchAheadRestore
    {
        BatchAhead& mBatchAhead;
        BatchAhead mSaved;
        ~BatchAheadRestore() { mBatchAhead = mSaved; }
    } restoreBatch{mBatchAhead, mBatchAhead};
    mBatchAhead = {};
    startStackLookAhead(mStackLookAheads[0], base, base);
    mStackLookAheads[1] = mStackLookAheads[0];
    mStack.emplace_back(&root, nullptr);
    while (mStack.size() > base) {
        const auto [node, leave] = mStack.back();
        mStack.pop_back();
        // A frame's cull walks tens of thousands of nodes scattered in memory: the bound of the node taken
        // next is fetched while this one is handled.
        if (!mStack.empty())
            if (const QxSpatial* next = mStack.back().first)
                __builtin_prefetch(next->getWorldBound());
        if (leave) {
            if (leave == mBatchAhead.mGroup)
                mBatchAhead = {};
            leave->leave(*this);
            continue;
        }
        if (mBatchAhead.mBatch)
            stepBatchAhead(*node, mStack.size());
        if (!node->isGroup()) {
            node->accept(*this);
            continue;
        }
        // Under a group whose batch fetches each child's chain ahead, the generic look-ahead would fetch the
        // same lines again: it stays out until the walk leaves the group, and starts afresh from there.
        const bool batchFetches = mBatchAhead.mBatch != nullptr;
        if (!batchFetches)
            updateStackLookAhead(base, mStack.size());
        QxNode* group = node->asNode();
        if (!group->enter(*this))
            continue;
        // A step for each node ahead at each group entered, as in the depth-first walk.
        if (!batchFetches) {
            stepStackLookAhead();
            stepStackLookAhead();
        }
        mStack.emplace_back(nullptr, group);
        // Empty here even in a walk started inside another: the list is only used between these lines.
        mStackChildren.clear();
        group->collectChildren(*this, mStackChildren);
        // Pushed first to last, so that the last child is taken first.
        const std::size_t childrenBase = mStack.size();
        for (QxSpatial* child : mStackChildren)
            if (child) {
                __builtin_prefetch(child);
                mStack.emplace_back(child, nullptr);
            }
        if (group->hasChildBatch())
            startBatchAhead(*group, childrenBase);
    }
}
