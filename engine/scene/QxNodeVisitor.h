#pragma once

#include "foundation/QxRefCounted.h"

#include <cstddef>
#include <utility>
#include <vector>

class QxCamera2;
class QxChildBatch;
class QxLOD;
class QxNode;
class QxPagedLOD;
class QxSpatial;
class QxSwitch;
class QxVisual;

// Walks a scene graph by double dispatch: each node kind's accept() calls the apply() for its kind, and
// the default apply() for groups calls traverse(). Start a walk with root.accept(visitor), or with
// traverse(root).
//
// Depth-first: a group is entered (a refusal prunes it: no children, no leave), its children accept the
// visitor in order, then it is left. Breadth-first: nodes are reached level by level; a group is entered
// when its turn comes and left right after its children were queued, before any of them is visited;
// inner groups only get enter and leave, never accept; leaves get accept; the root of a breadth-first
// walk is never given accept by the walk itself.
//
// A walk keeps raw pointers to the nodes it collected: they must stay alive until the walk ends, and
// changes to a group's children after its collection do not affect the walk.
//
// Stacked depth-first: the depth-first order without recursion, for deep scenes walked every frame. Groups
// are entered before their descendants and left after them, as in depth-first, but a group's children are
// taken from the last to the first; like breadth-first, inner groups only get enter and leave, never
// accept, and the walk's own root is entered, not accepted.
class QxNodeVisitor : public QxRefCounted
{
public:
    enum QxTraversalMode
    {
        eTraverseAllChildren = 0,
        eTraverseActiveChildren = 1
    };
    enum QxTraversalOrder
    {
        eDepthFirst = 0,
        eBreadthFirst = 1,
        eStackedDepthFirst = 2
    };

    QxNodeVisitor(int traversalMode, int traversalOrder);

    int getTraversalMode() const { return mTraversalMode; }
    int getTraversalOrder() const { return mTraversalOrder; }

    virtual void apply(QxNode& node);
    virtual void apply(QxSwitch& node);
    virtual void apply(QxLOD& node);
    virtual void apply(QxPagedLOD& node);
    virtual void apply(QxSpatial& spatial);
    virtual void apply(QxVisual& visual);
    // Whether to descend into the group.
    virtual bool enter(QxNode& node);
    virtual void leave(QxNode& node);
    virtual bool enter(QxSwitch& node);
    virtual void leave(QxSwitch& node);
    virtual bool enter(QxLOD& node);
    virtual void leave(QxLOD& node);
    virtual bool enter(QxPagedLOD& node);
    virtual void leave(QxPagedLOD& node);
    // The camera the walk works for (levels of detail measure distances from it); null here.
    virtual QxCamera2* getCamera();
    // Whether groups with a batch have it walk their batched children (QxChildBatch) when the walk enters
    // them, and the walk itself leaves those children out: the viewer's own update passes, not the walks
    // other code runs over a part of the scene. Off by default.
    void setUsesBatches(bool uses) { mUsesBatches = uses; }
    bool usesBatches() const { return mUsesBatches; }
    // Whether a stacked walk that takes a batch's children itself has the batch fetch them ahead
    // (QxChildBatch::fetchAhead) instead of its own look-ahead. On by default.
    void setFetchesThroughBatches(bool fetches) { mFetchesThroughBatches = fetches; }

    void traverse(QxSpatial& root);

private:
    void traverseDepthFirst(QxNode& group);
    void traverseBreadthFirst(QxSpatial& root);
    void traverseStacked(QxNode& root);
    // The depth-first walk's look-ahead: while it walks a subtree, the first-child chains of the two siblings
    // it takes next (entries of mChildLists, so nodes the walk holds) are asked from memory a step at a time,
    // one step per node the walk reaches, taking turns: a frame's passes walk tens of thousands of small
    // subtrees scattered in memory, and a step reads only what an earlier step asked for.
    struct LookAhead
    {
        std::size_t mIndex = 0;
        // Two steps per level down the chain: the node's own objects, then its callbacks and first child.
        unsigned mStep = 0;
        bool isDone() const;
    };
    void updateLookAhead(std::size_t depth, std::size_t index);
    void startLookAhead(LookAhead& lookAhead, std::size_t index);
    void stepLookAhead();

    int mTraversalMode;
    int mTraversalOrder;
    bool mUsesBatches = false;
    bool mFetchesThroughBatches = true;
    // Depth-first: the children collected at each depth of the walk under way, kept from walk to walk so that
    // a visitor that walks the scene every frame takes no memory for them.
    std::vector<std::vector<QxSpatial*>> mChildLists;
    std::size_t mDepth = 0;
    static constexpr std::size_t mscNoLookAhead = static_cast<std::size_t>(-1);
    // The depth of the list the siblings are in; the nearer sibling, the farther one; whose turn it is.
    std::size_t mLookAheadDepth = mscNoLookAhead;
    LookAhead mLookAheads[2];
    unsigned mLookAheadTurn = 0;
    // Stacked depth-first: the nodes still to visit (a null node: the leave of the group beside it; a walk
    // started inside another uses the space above the outer's) and the children of the group being entered.
    std::vector<std::pair<QxSpatial*, QxNode*>> mStack;
    std::vector<QxSpatial*> mStackChildren;
    // Its look-ahead: as the depth-first walk's, with the two nodes taken next named by their places in
    // mStack (a place keeps its entry until the walk takes it), and fetching what the cull reads of a node.
    void updateStackLookAhead(std::size_t base, std::size_t index);
    void startStackLookAhead(LookAhead& lookAhead, std::size_t base, std::size_t below);
    void stepStackLookAhead();
    LookAhead mStackLookAheads[2];
    unsigned mStackLookAheadTurn = 0;
    // The children of a group with a batch (QxChildBatch) being walked, at places mBase and up of mStack,
    // whose batch fetches each child's subtree a few children ahead of the walk. Null batch: none.
    struct BatchAhead
    {
        QxChildBatch* mBatch = nullptr;
        const QxNode* mGroup = nullptr;
        std::size_t mBase = 0;
    };
    void startBatchAhead(QxNode& group, std::size_t base);
    void stepBatchAhead(const QxSpatial& node, std::size_t place);
    BatchAhead mBatchAhead;
};
