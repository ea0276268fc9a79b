/*
 * Checks how a group keeps its list of children: adding, inserting, replacing, removing, cloning
 * and destroying. The rule behind most of the tests is that a node has at most one parent and
 * appears once in that parent's list, with refused calls changing nothing. Groups hold references
 * to their children, while a child's parent pointer has to be cleared when it leaves or when the
 * group dies. Dirty flags are cleared before a change and read after it, and the last tests cover
 * the bounds computed from the children.
 */
#include "SceneTestHelpers.h"

#include "bounds/QxBoundingBox.h"
#include "bounds/QxBoundingSphere.h"
#include "scene/QxNodeVisitor.h"

#include <vector>

namespace {

// An empty entry is written as "null", so a comparison also shows where the gaps are.
std::vector<std::string> childNames(const QxNode& group)
{
    std::vector<std::string> names;
    for (const auto& child : group.getChildren())
        names.push_back(child ? child->getName() : "null");
    return names;
}

} // namespace

// A child has to leave its group before another one accepts it. Refusal is reported as -1 by
// addChild and as false by insertChild, and both groups stay as they were.
TEST(NodeChildren, AddingANodeThatIsAlreadyInAGroupIsRefused)
{
    QxRefPtr<QxNode> first(new QxNode());
    QxRefPtr<QxNode> second(new QxNode());
    QxSpatial* leaf = named(new QxSpatial(), "leaf");
    ASSERT_EQ(first->addChild(leaf), 0);

    EXPECT_EQ(second->addChild(leaf), -1);
    EXPECT_FALSE(second->insertChild(leaf, 0));
    EXPECT_EQ(second->getNumChildren(), 0u);
    EXPECT_EQ(first->getNumChildren(), 1u);
    EXPECT_EQ(leaf->getParent(), first.get());

    // Without this reference the removal below would drop the last one and free the leaf that is
    // used again afterwards.
    QxRefPtr<QxSpatial> keep(leaf);
    EXPECT_EQ(first->removeChild(leaf), 0);
    EXPECT_EQ(leaf->getParent(), nullptr);
    EXPECT_EQ(second->addChild(leaf), 0);
    EXPECT_EQ(leaf->getParent(), second.get());
}

// Both a group itself and an ancestor further up must be refused. A cycle would make a recursive
// walk endless and would keep the reference counts from ever reaching zero.
TEST(NodeChildren, AGroupCannotBecomeItsOwnDescendant)
{
    QxRefPtr<QxNode> root(new QxNode());
    QxNode* inner = new QxNode();
    root->addChild(inner);

    EXPECT_EQ(root->addChild(root.get()), -1);
    EXPECT_EQ(inner->addChild(root.get()), -1);
    EXPECT_FALSE(inner->insertChild(root.get(), 0));
    // Gives index 0 an entry, so the replacement below is refused because of the cycle and not
    // because of its index.
    inner->addChild(new QxSpatial());
    // A null return stands for the refusal; the child at index 0 must still be in place, as the
    // count below confirms.
    EXPECT_EQ(inner->replaceChildAt(0, root.get()), nullptr);
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_EQ(inner->getNumChildren(), 1u);
}

// An empty entry takes up an index and is counted, yet removeChild cannot find it by passing null:
// it answers -1. Such an entry has to be removed by its index.
TEST(NodeChildren, NullChildIsAnEmptyEntryThatTraversalsSkip)
{
    QxRefPtr<QxNode> group(new QxNode());
    group->addChild(named(new QxSpatial(), "a"));
    EXPECT_EQ(group->addChild(nullptr), 1);
    EXPECT_EQ(group->getNumChildren(), 2u);
    EXPECT_EQ(group->getChild(1), nullptr);
    EXPECT_EQ(group->removeChild(nullptr), -1);

    QxNodeVisitor visitor(QxNodeVisitor::eTraverseAllChildren, QxNodeVisitor::eDepthFirst);
    std::vector<QxSpatial*> collected;
    group->collectChildren(visitor, collected);
    ASSERT_EQ(collected.size(), 1u);
    EXPECT_EQ(collected[0]->getName(), "a");
}

// Index -1 means append, and an index equal to the number of children appends too. With two
// children, 3 and -2 are out of range and leave the list untouched.
TEST(NodeChildren, InsertChildHonoursItsIndexBounds)
{
    struct Case
    {
        int index;
        bool inserted;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {0, true, {"new", "x", "y"}},  {1, true, {"x", "new", "y"}}, {2, true, {"x", "y", "new"}},
        {-1, true, {"x", "y", "new"}}, {3, false, {"x", "y"}},       {-2, false, {"x", "y"}},
    };
    for (const Case& c : cases) {
        QxRefPtr<QxNode> group(new QxNode());
        group->addChild(named(new QxSpatial(), "x"));
        group->addChild(named(new QxSpatial(), "y"));
        // Held here as well, so that the parent can be checked even when the group refused the
        // child.
        QxRefPtr<QxSpatial> child(named(new QxSpatial(), "new"));
        EXPECT_EQ(group->insertChild(child.get(), c.index), c.inserted) << "index " << c.index;
        EXPECT_EQ(childNames(*group), c.order) << "index " << c.index;
        // A refused child must not be left pointing at the group.
        EXPECT_EQ(child->getParent(), c.inserted ? group.get() : nullptr) << "index " << c.index;
    }
}

TEST(NodeChildren, RemovalDetachesAndMarksTheGroup)
{
    QxRefPtr<QxNode> group(new QxNode());
    QxRefPtr<QxSpatial> a(named(new QxSpatial(), "a"));
    QxRefPtr<QxSpatial> b(named(new QxSpatial(), "b"));
    group->addChild(a.get());
    group->addChild(b.get());
    // Adding the children has already marked the group; without this the flags below would not
    // show what the removal did.
    clearDirtyFlags(*group);

    QxRefPtr<QxSpatial> stranger(new QxSpatial());
    // Asking to remove a node that is not in the group changes nothing, so it must not mark
    // anything either.
    EXPECT_EQ(group->removeChild(stranger.get()), -1);
    EXPECT_EQ(dirtyFlags(*group), "");

    EXPECT_EQ(group->removeChild(b.get()), 1);
    EXPECT_EQ(b->getParent(), nullptr);
    // A removal can only shrink the content, so the local bound may stay as it was (conservative).
    EXPECT_EQ(dirtyFlags(*group), "WBU");

    // One child is left at this point, so index 1 is already past the end. Unlike insertChild, -1
    // has no special meaning here.
    EXPECT_EQ(group->removeChildAt(1), nullptr);
    EXPECT_EQ(group->removeChildAt(-1), nullptr);
    EXPECT_EQ(group->removeChildAt(0), a);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(group->getNumChildren(), 0u);
}

// Where adding refuses a child that has a parent, replacing moves it: the child is taken out of
// its old group and put in the place of the previous one, which is handed back to the caller.
TEST(NodeChildren, ReplacingTakesTheNewChildOutOfItsPreviousGroup)
{
    QxRefPtr<QxNode> group(new QxNode());
    QxRefPtr<QxNode> other(new QxNode());
    QxSpatial* old = named(new QxSpatial(), "old");
    QxSpatial* moved = named(new QxSpatial(), "moved");
    group->addChild(old);
    other->addChild(moved);
    clearDirtyFlags(*group);
    clearDirtyFlags(*moved);

    // `other` holds the only reference to `moved`: the replacement must keep it alive.
    QxRefPtr<QxSpatial> replaced = group->replaceChildAt(0, moved);
    // The returned reference keeps the old child alive, which makes the check of its parent
    // possible.
    EXPECT_EQ(replaced.get(), old);
    EXPECT_EQ(old->getParent(), nullptr);
    EXPECT_EQ(moved->getParent(), group.get());
    EXPECT_EQ(other->getNumChildren(), 0u);
    EXPECT_EQ(childNames(*group), std::vector<std::string>{"moved"});
    // A replacement brings in new content, so it marks more than the plain removal in the test
    // above, which left out D and L.
    EXPECT_EQ(dirtyFlags(*group), "DWLBU");
    EXPECT_TRUE(moved->isWorldTransformDirty());

    QxRefPtr<QxSpatial> spare(new QxSpatial());
    // An index outside the list is refused before anything moves, so the spare node stays without
    // a parent.
    EXPECT_EQ(group->replaceChildAt(1, spare.get()), nullptr);
    EXPECT_EQ(spare->getParent(), nullptr);
    EXPECT_EQ(group->replaceChildAt(-1, nullptr), nullptr);
}

TEST(NodeChildren, ReplacingWithASiblingMovesItInsteadOfListingItTwice)
{
    QxRefPtr<QxNode> group(new QxNode());
    QxSpatial* a = named(new QxSpatial(), "a");
    QxSpatial* b = named(new QxSpatial(), "b");
    QxSpatial* c = named(new QxSpatial(), "c");
    group->addChild(a);
    group->addChild(b);
    group->addChild(c);
    QxRefPtr<QxSpatial> keepC(c);

    // The index refers to the list before the move. In a, b, c index 2 is c; c gives way to a, and
    // the old entry of a disappears, leaving b, a.
    QxRefPtr<QxSpatial> replaced = group->replaceChildAt(2, a);
    EXPECT_EQ(replaced, keepC);
    EXPECT_EQ(childNames(*group), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(a->getParent(), group.get());

    // Removing the child leaves no second entry behind holding a node without parent.
    QxRefPtr<QxSpatial> keepA(a);
    EXPECT_EQ(group->removeChild(a), 1);
    EXPECT_EQ(group->removeChild(a), -1);
    EXPECT_EQ(childNames(*group), std::vector<std::string>{"b"});

    // Replacing a child by itself returns it and keeps both the list and the parent as they were.
    EXPECT_EQ(group->replaceChildAt(0, b), b);
    EXPECT_EQ(childNames(*group), std::vector<std::string>{"b"});
}

// The child outlives its group thanks to the reference held here, and its parent pointer must be
// reset or it would point at freed memory.
TEST(NodeChildren, DestroyingAGroupReleasesItsChildrenDetached)
{
    QxRefPtr<QxSpatial> survivor(new QxSpatial());
    {
        QxRefPtr<QxNode> group(new QxNode());
        group->addChild(survivor.get());
        // One reference from this test and one from the group.
        EXPECT_EQ(survivor->getRefCount(), 2);
    }
    EXPECT_EQ(survivor->getRefCount(), 1);
    EXPECT_EQ(survivor->getParent(), nullptr);
}

// The copy gets its own children, and empty entries keep their places so that indices mean the
// same in both groups.
TEST(NodeChildren, CloningAGroupClonesItsSubtree)
{
    QxRefPtr<QxNode> group(new QxNode());
    group->addChild(named(new QxSpatial(), "a"));
    group->addChild(nullptr);
    group->addChild(named(new QxSpatial(), "b"));

    QxRefPtr<QxSpatial> copy(group->clone());
    QxNode* copyGroup = copy->asNode();
    ASSERT_NE(copyGroup, nullptr);
    EXPECT_EQ(childNames(*copyGroup), (std::vector<std::string>{"a", "null", "b"}));
    // Index 1 is the empty entry and has no parent to check.
    for (int i : {0, 2}) {
        EXPECT_NE(copyGroup->getChild(i), group->getChild(i));
        EXPECT_EQ(copyGroup->getChild(i)->getParent(), copyGroup);
    }
}

// Without children the update still produces bound objects, so callers do not meet a null pointer.
// They have to ask isValid before using the values.
TEST(NodeChildren, EmptyGroupGetsEmptySphereBounds)
{
    QxRefPtr<QxNode> group(new QxNode());
    group->updateLocalBound();
    group->updateBound();
    ASSERT_NE(group->getLocalBound()->asBoundingSphere(), nullptr);
    ASSERT_NE(group->getBound()->asBoundingSphere(), nullptr);
    EXPECT_FALSE(group->getLocalBound()->isValid());
    EXPECT_FALSE(group->getBound()->isValid());
    EXPECT_FALSE(group->isLocalBoundDirty());
    EXPECT_FALSE(group->isBoundDirty());
}

// A group's bound is recomputed into the object it has when nothing else holds that object (bounds move every
// frame), and into a new one when something does: a bound taken earlier keeps its values, and the children's
// bounds are never written.
TEST(NodeChildren, BoundsRecomputedInPlaceOnlyWhereNothingElseHoldsThem)
{
    // The left box stays around 0 during the whole test while the right one moves, so each
    // expected bound follows from the right position alone.
    QxRefPtr<QxNode> group(new QxNode());
    QxRefPtr<QxNode> left(new QxNode()), right(new QxNode());
    group->addChild(left.get());
    group->addChild(right.get());
    const auto box = [](float x) { return new QxBoundingBox(QxVec3f(x, 0, 0), QxVec3f(1, 1, 1)); };
    const auto centreX = [](const QxBound* bound) { return bound->asBoundingBox()->getCenter()[0]; };
    left->setLocalBound(box(0));
    // The dirty flag is set explicitly before the update, so that the group computes its bound
    // again. The returned pointer is borrowed, and a later call may overwrite the object behind
    // it.
    const auto recompute = [&](float rightX) {
        right->setLocalBound(box(rightX));
        group->setLocalBoundDirty(true, false);
        group->updateLocalBound();
        return group->getLocalBound();
    };

    // The boxes cover x from -1 to 1 and from 3 to 5, together -1 to 5: centre 2, half size 3.
    // These values must be read now, because the next call writes into the same object.
    const QxBound* first = recompute(4);
    ASSERT_NE(first->asBoundingBox(), nullptr);
    EXPECT_FLOAT_EQ(centreX(first), 2.0f);
    EXPECT_FLOAT_EQ(first->asBoundingBox()->getExtent()[0], 3.0f);

    // With the right box at -5 to -3 the union is -5 to 1, centre -2, and the pointer stays the
    // same.
    const QxBound* again = recompute(-4);
    EXPECT_EQ(again, first);
    EXPECT_FLOAT_EQ(centreX(again), -2.0f);

    // This second reference is what makes the group allocate a new bound in the next call.
    QxRefPtr<QxBound> held(group->getLocalBound());
    const QxBound* fresh = recompute(4);
    EXPECT_NE(fresh, held.get());
    EXPECT_FLOAT_EQ(centreX(held.get()), -2.0f);
    EXPECT_FLOAT_EQ(centreX(fresh), 2.0f);
    // The children's own bounds must come through all three updates unwritten, which would fail if
    // the group had adopted one of them as its result.
    EXPECT_FLOAT_EQ(centreX(left->getLocalBound()), 0.0f);
    EXPECT_FLOAT_EQ(centreX(right->getLocalBound()), 4.0f);
}
