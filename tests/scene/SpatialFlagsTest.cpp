/*
 * Checks which dirty flags a change to one node leaves on that node, its ancestors and its
 * children. Each case takes a fresh chain of four nodes, clears the flags if asked to, makes one
 * change and compares the flags of all four with expected strings. Clearing first matters because
 * new nodes start with every flag set, which would hide what the change marked.
 */
#include "SceneTestHelpers.h"

#include "transforms/QxTransform.h"

#include <functional>

namespace {

// root -> a -> b -> leaf: the leaf has three ancestors.
struct Chain
{
    // The only counted reference: the root keeps the others alive through its children, so the
    // plain pointers below are valid as long as the chain exists.
    QxRefPtr<QxNode> root{new QxNode()};
    QxNode* a = new QxNode();
    QxNode* b = new QxNode();
    QxSpatial* leaf = new QxSpatial();

    Chain()
    {
        root->addChild(a);
        a->addChild(b);
        b->addChild(leaf);
    }
    void clean()
    {
        for (QxSpatial* node :
             {static_cast<QxSpatial*>(root.get()), static_cast<QxSpatial*>(a), static_cast<QxSpatial*>(b), leaf})
            clearDirtyFlags(*node);
    }
};

} // namespace

TEST(SpatialFlags, MarkingPropagatesToTheRightNodes)
{
    struct Case
    {
        const char* what;
        // False keeps the flags of new nodes, which a case needs to show what clearing one flag
        // leaves alone.
        bool startClean;
        std::function<void(Chain&)> change;
        // Flags of root, a, b and leaf afterwards.
        const char* root;
        const char* a;
        const char* b;
        const char* leaf;
    };
    // An empty string means that the node must stay untouched. Asking for propagation can add to
    // what the ancestors get: marking the leaf's world transform gives them W without it and DW
    // with it.
    const Case cases[] = {
        {"world transform, no propagation", true, [](Chain& c) { c.leaf->setWorldTransformDirty(true, false); },
         "W", "W", "W", "TWC"},
        {"world transform, propagated", true, [](Chain& c) { c.leaf->setWorldTransformDirty(true, true); }, "DW",
         "DW", "DW", "TWC"},
        {"clearing the world transform touches nothing else", false,
         [](Chain& c) { c.leaf->setWorldTransformDirty(false, true); }, "TDWLBUCX", "TDWLBUCX", "TDWLBUCX",
         "DWLBUCX"},
        {"a group's world transform dirties its children's update bounds, even when cleared", true,
         [](Chain& c) { c.b->setWorldTransformDirty(false, false); }, "", "", "", "U"},
        {"local bound, no propagation", true, [](Chain& c) { c.leaf->setLocalBoundDirty(true, false); }, "", "",
         "", "WL"},
        {"local bound, propagated: the ancestors' local bounds contain it", true,
         [](Chain& c) { c.leaf->setLocalBoundDirty(true, true); }, "WL", "WL", "WL", "WL"},
        {"bound, no propagation", true, [](Chain& c) { c.leaf->setBoundDirty(true, false); }, "", "", "", "BU"},
        {"bound, propagated", true, [](Chain& c) { c.leaf->setBoundDirty(true, true); }, "BU", "BU", "BU", "BU"},
        {"new bound", true, [](Chain& c) { c.leaf->setBound(new QxBoundingBox()); }, "BU", "BU", "BU", "U"},
        {"context", true, [](Chain& c) { c.leaf->setContextDirty(true); }, "X", "X", "X", "X"},
        {"editing the local transform while the bound follows it", true,
         [](Chain& c) { c.leaf->editLocalTransform(); }, "WLBU", "WLBU", "WLBU", "BU"},
        {"editing the local transform of a node whose bound does not follow it", true,
         [](Chain& c) {
             // With this off, the edit leaves the leaf itself unmarked, and its ancestors get WL
             // instead of WLBU.
             c.leaf->setBoundFollowsLocalTransform(false);
             c.leaf->editLocalTransform();
         },
         "WL", "WL", "WL", ""},
    };
    for (const Case& c : cases) {
        Chain chain;
        if (c.startClean)
            chain.clean();
        c.change(chain);
        EXPECT_EQ(dirtyFlags(*chain.root), c.root) << c.what;
        EXPECT_EQ(dirtyFlags(*chain.a), c.a) << c.what;
        EXPECT_EQ(dirtyFlags(*chain.b), c.b) << c.what;
        EXPECT_EQ(dirtyFlags(*chain.leaf), c.leaf) << c.what;
    }
}

TEST(SpatialFlags, NewNodeStartsFullyDirtyWithTheSharedIdentity)
{
    QxRefPtr<QxSpatial> node(new QxSpatial());
    EXPECT_EQ(dirtyFlags(*node), "TDWLBUCX");
    EXPECT_TRUE(node->getTags().empty());
    EXPECT_TRUE(node->getUpdateCallbacks().empty());
    // Compares addresses, not values: a new node refers to the one shared identity object and has
    // no transform of its own yet.
    EXPECT_EQ(&node->getWorldTransform(), &QxTransform::identity());
    EXPECT_EQ(&node->getLocalTransform(), &QxTransform::identity());
    EXPECT_TRUE(node->getBoundFollowsLocalTransform());
}
