/*
 * Maintains a group's ordered child list and derives its bounds from the children. Edits change
 * the list and the parent links together, then raise dirty flags; the update methods do nothing
 * until their flag is raised, and lower it when done. They read the children's bounds without
 * calling the children's own update methods. Visitors get the group through accept(), enter() and
 * leave(), and its children through collectChildren().
 */
#include "scene/QxNode.h"

#include "bounds/QxBound.h"
#include "bounds/QxBoundingBox.h"
#include "bounds/QxBoundingSphere.h"
#include "scene/QxNodeVisitor.h"
#include "threads/QxThreadRole.h"
#include "transforms/QxTransform.h"

namespace {

// Load threads build new subtrees only; the live scene changes on the main thread (QxThreadRole.h).
void assertMayChange([[maybe_unused]] const QxNode& group)
{
    assert((!QxThreadRole::isLoadThread() || !group.isInLiveScene()) &&
           "the live scene graph changed on a load thread");
}

// Another child's bound, moved to this group's frame, merged into the group's. The scratch bounds are made
// only here: most groups of a frame's moved nodes have a single child.
void expandByTransformed(QxBound& merged, const QxBound& childBound, const QxTransform& transform)
{
    // The child's bound has to stay in the child's own frame, so a copy is transformed: a box if
    // the bound can be copied to one, else a sphere, and a heap clone only when neither fits.
    QxBoundingBox boxScratch;
    if (boxScratch.copyFrom(childBound)) {
        boxScratch.transform(transform);
        merged.expand(boxScratch);
        return;
    }
    QxBoundingSphere sphereScratch;
    if (sphereScratch.copyFrom(childBound)) {
        sphereScratch.transform(transform);
        merged.expand(sphereScratch);
        return;
    }
    QxRefPtr<QxBound> cloned = childBound.clone();
    cloned->transform(transform);
    merged.expand(*cloned);
}

} // namespace

QxNode::QxNode() = default;

QxNode::QxNode(const QxNode& other) : QxSpatial(other)
{
    mChildren.reserve(other.mChildren.size());
    // An empty entry, or a child whose clone is null, becomes an empty entry in the copy, so
    // indexes match those of the original.
    for (const auto& child : other.mChildren) {
        QxSpatial* copy = child ? child->clone() : nullptr;
        if (copy)
            copy->setParent(this);
        mChildren.emplace_back(copy);
    }
}

QxNode::~QxNode()
{
    // A child can outlive the group through another reference, and would then keep a parent link
    // to a destroyed object.
    for (const auto& child : mChildren)
        if (child && child->getParent() == this)
            child->setParent(nullptr);
}

QxSpatial* QxNode::clone() const
{
    return new QxNode(*this);
}

// Here *this is a QxNode, which selects that overload of apply(); a subclass has to override this
// method to reach the overload for its own type.
void QxNode::accept(QxNodeVisitor& visitor)
{
    visitor.apply(*this);
}

void QxNode::collectWalkData(std::uintptr_t* out, std::size_t& count, std::size_t capacity) const
{
    collectSpatialWalkData(sizeof(QxNode), out, count, capacity);
    addWalkData(mChildren.data(), mChildren.size() * sizeof(mChildren[0]), out, count, capacity);
}

void QxNode::collectCullWalkData(const QxSpatialTag& cullTag, std::uintptr_t* out, std::size_t& count,
                                 std::size_t capacity) const
{
    collectSpatialCullWalkData(sizeof(QxNode), cullTag, out, count, capacity);
    addWalkData(mChildren.data(), mChildren.size() * sizeof(mChildren[0]), out, count, capacity);
}

bool QxNode::isSelfOrAncestor(const QxSpatial* node) const
{
    for (const QxSpatial* ancestor = this; ancestor; ancestor = ancestor->getParent())
        if (ancestor == node)
            return true;
    return false;
}

// The ancestor test keeps the graph free of loops. With A above B above C, C refuses A: A has no
// parent, but the walk C, B, A meets it. In a loop, walks up the parents would never end.
bool QxNode::canAdopt(QxSpatial* child) const
{
    return child && !child->getParent() && !isSelfOrAncestor(child);
}

void QxNode::markAdded(QxSpatial* child)
{
    setLocalBoundDirty(true, true);
    setWorldBoundDirty(true, true);
    setBoundDirty(true, true);
    setUpdateBoundDirty(true);
    // The child's world transform now depends on a new chain of parents.
    if (child)
        child->setWorldTransformDirty(true, true);
    // A subtree with update work brings it along.
    if (child && (child->hasUpdateWork() || child->hasDescendantUpdateWork()))
        for (QxSpatial* node = this; node; node = node->getParent())
            node->setDescendantUpdateWork(true);
}

void QxNode::markRemoved()
{
    setWorldBoundDirty(true, true);
    setBoundDirty(true, true);
    setUpdateBoundDirty(true);
}

int QxNode::addChild(QxSpatial* child)
{
    assertMayChange(*this);
    if (child && !canAdopt(child))
        return -1;
    if (child)
        child->setParent(this);
    int index = static_cast<int>(mChildren.size());
    mChildren.emplace_back(child);
    markAdded(child);
    return index;
}

bool QxNode::insertChild(QxSpatial* child, int index)
{
    assertMayChange(*this);
    int count = static_cast<int>(mChildren.size());
    // Appending goes through addChild(), which makes its own adoption test; its -1 becomes false
    // here.
    if (index == -1 || index == count)
        return addChild(child) != -1;
    if (index < -1 || index > count)
        return false;
    if (child && !canAdopt(child))
        return false;
    if (child)
        child->setParent(this);
    mChildren.emplace(mChildren.begin() + index, child);
    markAdded(child);
    return true;
}

int QxNode::removeChild(QxSpatial* child)
{
    assertMayChange(*this);
    if (!child || mChildren.empty())
        return -1;
    for (size_t i = 0; i < mChildren.size(); ++i) {
        if (mChildren[i] != child)
            continue;
        // Keeps the child alive through the erase, since the list may hold the last reference to
        // it.
        QxRefPtr<QxSpatial> removed = mChildren[i];
        if (removed->getParent() == this)
            removed->setParent(nullptr);
        mChildren.erase(mChildren.begin() + static_cast<std::ptrdiff_t>(i));
        markRemoved();
        return static_cast<int>(i);
    }
    return -1;
}

QxRefPtr<QxSpatial> QxNode::removeChildAt(int index)
{
    assertMayChange(*this);
    if (index < 0 || index >= static_cast<int>(mChildren.size()))
        return nullptr;
    QxRefPtr<QxSpatial> removed = mChildren[static_cast<size_t>(index)];
    if (removed && removed->getParent() == this)
        removed->setParent(nullptr);
    mChildren.erase(mChildren.begin() + index);
    markRemoved();
    return removed;
}

QxRefPtr<QxSpatial> QxNode::replaceChildAt(int index, QxSpatial* child)
{
    assertMayChange(*this);
    if (index < 0 || index >= static_cast<int>(mChildren.size()))
        return nullptr;
    // Needed for more than speed: with entries A, B, putting A at 0 again would first take A out
    // and then overwrite B.
    if (mChildren[static_cast<size_t>(index)] == child)
        return child;
    if (child && isSelfOrAncestor(child))
        return nullptr;

    // Held: the previous group may hold the only other reference.
    QxRefPtr<QxSpatial> adopted(child);
    if (child && child->getParent()) {
        QxNode* previous = child->getParent()->asNode();
        int previousIndex = previous ? previous->removeChild(child) : -1;
        // Taking the child out of this same group shifts the later entries down. With A, B, C and
        // A put at 2, removal leaves B, C, the index drops to 1, and C is replaced, giving B, A.
        if (previous == this && previousIndex >= 0 && previousIndex < index)
            --index;
        // Also clears the link when the parent is not a group or did not list the child.
        child->setParent(nullptr);
    }

    // This reference keeps the replaced child alive for the caller once its entry is overwritten.
    QxRefPtr<QxSpatial> replaced = mChildren[static_cast<size_t>(index)];
    if (replaced && replaced->getParent() == this)
        replaced->setParent(nullptr);
    if (child)
        child->setParent(this);
    mChildren[static_cast<size_t>(index)] = child;
    markRemoved();
    // The new child's content may lie outside what the replaced one covered.
    setLocalBoundDirty(true, true);
    if (child)
        child->setWorldTransformDirty(true, true);
    if (child && (child->hasUpdateWork() || child->hasDescendantUpdateWork()))
        for (QxSpatial* node = this; node; node = node->getParent())
            node->setDescendantUpdateWork(true);
    return replaced;
}

QxSpatial* QxNode::getChild(int index) const
{
    if (index < 0 || index >= static_cast<int>(mChildren.size()))
        return nullptr;
    return mChildren[static_cast<size_t>(index)].get();
}

void QxNode::setWorldTransformDirty(bool dirty, bool propagate)
{
    QxSpatial::setWorldTransformDirty(dirty, propagate);
    for (const auto& child : mChildren)
        if (child)
            child->setUpdateBoundDirty(true);
}

void QxNode::updateLocalBound()
{
    if (!isLocalBoundDirty())
        return;
    // The node's own bound object takes the first child's where it can, and the others are transformed on
    // the stack: this runs for every moved node of every frame.
    QxRefPtr<QxBound> merged;
    for (const auto& child : mChildren) {
        const QxBound* childBound = child ? child->getLocalBound() : nullptr;
        if (!childBound)
            continue;
        if (!merged) {
            // The first child with a bound seeds the result, and its local transform brings that
            // bound into this group's frame. Later ones are merged in by expandByTransformed().
            merged = QxBound::reuseOrClone(getLocalBound(), *childBound);
            merged->transform(child->getLocalTransform());
            continue;
        }
        expandByTransformed(*merged, *childBound, child->getLocalTransform());
    }
    if (merged) {
        setLocalBound(merged.get());
        // The parent merges this bound into its own, so it has to recompute.
        if (getParent())
            getParent()->setLocalBoundDirty(true, true);
    } else {
        const QxBoundingSphere empty;
        setLocalBound(QxBound::reuseOrClone(getLocalBound(), empty));
    }
    setLocalBoundDirty(false, true);
}

void QxNode::updateWorldBound()
{
    if (!isWorldBoundDirty())
        return;
    // The world bound is derived from the local one, which must be current first.
    updateLocalBound();
    QxBound* world = nullptr;
    if (const QxBound* local = getLocalBound()) {
        // The transform below is applied to the world bound's object, so the local bound stays in
        // the group's own frame.
        world = QxBound::reuseOrClone(getWorldBound(), *local);
    } else {
        const QxBoundingSphere empty;
        world = QxBound::reuseOrClone(getWorldBound(), empty);
    }
    world->transform(getWorldTransform());
    setWorldBound(world);
    setWorldBoundDirty(false, true);
}

void QxNode::updateBound()
{
    if (!isBoundDirty())
        return;
    // Unlike the local bound, the children's bounds are merged here without applying each child's
    // transform.
    bool first = true;
    for (const auto& child : mChildren) {
        if (!child || !child->getBound())
            continue;
        if (first) {
            setBound(QxBound::reuseOrClone(getBound(), *child->getBound()));
            first = false;
        } else {
            getBound()->expand(*child->getBound());
        }
    }
    if (first) {
        // With no child bound to merge, the result is an empty sphere; the parent is not marked
        // and the local transform is not applied.
        const QxBoundingSphere empty;
        setBound(QxBound::reuseOrClone(getBound(), empty));
        setBoundDirty(false, true);
        return;
    }
    if (getParent())
        getParent()->setBoundDirty(true, true);
    // Applied once to the finished union, after the last child is merged; earlier, the remaining
    // children would be added in a different frame.
    if (getBoundFollowsLocalTransform())
        getBound()->transform(getLocalTransform());
    setBoundDirty(false, true);
    setUpdateBoundDirty(true);
}

void QxNode::collectChildren(QxNodeVisitor& visitor, std::vector<QxSpatial*>& list)
{
    // The batched children are the batch's, which the walk ran when it entered this group.
    if (visitor.usesBatches() && getChildBatch()) {
        for (const auto& child : mChildren)
            if (child && !child->isBatched())
                list.push_back(child.get());
        return;
    }
    for (const auto& child : mChildren)
        if (child)
            list.push_back(child.get());
}

// When this returns false, the visitor's traversals skip the children and do not call leave() for
// the group.
bool QxNode::enter(QxNodeVisitor& visitor)
{
    return visitor.enter(*this);
}

void QxNode::leave(QxNodeVisitor& visitor)
{
    visitor.leave(*this);
}
