#pragma once

#include "scene/QxSpatial.h"

#include <vector>

// Group node: an ordered list of children (an entry may be null) whose bounds make the group's. A node is
// in at most one group: adding or inserting a node that has a parent is refused, and replacing an entry
// takes the new child out of its previous group first. A child the group lets go is no longer batched
// (QxSpatial::isBatched): only its group's batch walks a batched node.
class QxNode : public QxSpatial
{
    QX_DECLARE_CLASS_TYPE(QxNode)

public:
    QxNode();
    // Clones the whole subtree: each child is cloned and appended with the copy as its parent.
    QxNode(const QxNode& other);
    ~QxNode() override;

    QxSpatial* clone() const override;
    bool isGroup() const override { return true; }
    QxNode* asNode() override { return this; }
    // Also marks every child's update bound dirty, whatever `dirty` is: it depends on this world transform.
    void setWorldTransformDirty(bool dirty, bool propagate) override;
    void updateLocalBound() override;
    void updateWorldBound() override;
    void updateBound() override;
    void accept(QxNodeVisitor& visitor) override;
    // The child list and the entries it holds follow the node's own.
    void collectWalkData(std::uintptr_t* out, std::size_t& count, std::size_t capacity) const override;
    void collectCullWalkData(const QxSpatialTag& cullTag, std::uintptr_t* out, std::size_t& count,
                             std::size_t capacity) const override;

    // The new index, or -1 when the child already has a parent or is this group or one of its ancestors.
    // A null child is appended as an empty entry.
    virtual int addChild(QxSpatial* child);
    // Inserts before `index`; -1 or the number of children appends. False for an index past the end and
    // for a child that addChild would refuse.
    virtual bool insertChild(QxSpatial* child, int index);
    // Removes the entry of the child; its former index, or -1.
    virtual int removeChild(QxSpatial* child);
    // The removed child, or null for an index out of range.
    virtual QxRefPtr<QxSpatial> removeChildAt(int index);
    // Puts the child in place of the entry at `index`, after taking it out of its previous group (this
    // one included, which moves it). Returns the replaced child; null for an index out of range or a child
    // that is this group or one of its ancestors, and then nothing changes.
    QxRefPtr<QxSpatial> replaceChildAt(int index, QxSpatial* child);

    unsigned getNumChildren() const { return static_cast<unsigned>(mChildren.size()); }
    // Null for an index out of range.
    QxSpatial* getChild(int index) const;
    const std::vector<QxRefPtr<QxSpatial>>& getChildren() const { return mChildren; }

    // Appends the children the visitor traverses; null entries are skipped, and so are batched children for
    // a visitor that uses batches when the group has one.
    virtual void collectChildren(QxNodeVisitor& visitor, std::vector<QxSpatial*>& list);
    virtual bool enter(QxNodeVisitor& visitor);
    virtual void leave(QxNodeVisitor& visitor);

protected:
    // Whether the child may join this group: not null, without a parent and not an ancestor of it.
    bool canAdopt(QxSpatial* child) const;
    bool isSelfOrAncestor(const QxSpatial* node) const;
    void markAdded(QxSpatial* child);
    void markRemoved();

    std::vector<QxRefPtr<QxSpatial>> mChildren;
};
