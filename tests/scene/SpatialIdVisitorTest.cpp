#include "SceneTestHelpers.h"

#include "scene/QxIntContext.h"
#include "scene/QxSpatialIdVisitor.h"
#include "scene/QxSpatialTagMap.h"
#include "tiles/QxTileContext.h"

namespace {

// Tiles numbered as the quadtree numbers them (children of tile i are 4i + 1 ... 4i + 4), under the layer's
// tag, plus a few nodes that the search must see through or skip:
//
//   root 0 -> t1, t2, t3, t4
//   t2 -> t9, t10 (a group), t11, v10 (a visual numbered 10 as well)
//   t3 -> plain (no context) -> t13 ; t3 -> counter (an integer context: no number) -> t14
//   t4 -> t50 (numbered above everything below it) -> t7 (wrongly numbered below its parent)
//   root -> other (numbered 6 under another tag) -> t6
struct TileTree
{
    QxSpatialTagMap tags;
    QxSpatialTag layer = tags.getOrCreateTag("layer::floors");
    QxSpatialTag other = tags.getOrCreateTag("layer::other");
    QxRefPtr<QxNode> root = tile(0, new QxNode());

    QxNode* tile(int number, QxNode* node)
    {
        node->setName("t" + std::to_string(number));
        node->setContext(layer, new QxTileContext(nullptr, number, 0, 0, 0));
        return node;
    }
    QxNode* add(QxNode* parent, QxNode* child)
    {
        parent->addChild(child);
        return child;
    }

    TileTree()
    {
        QxNode* t1 = add(root.get(), tile(1, new QxNode()));
        QxNode* t2 = add(root.get(), tile(2, new QxNode()));
        QxNode* t3 = add(root.get(), tile(3, new QxNode()));
        QxNode* t4 = add(root.get(), tile(4, new QxNode()));
        (void)t1;
        add(t2, tile(9, new QxNode()));
        add(t2, tile(10, new QxNode()));
        add(t2, tile(11, new QxNode()));
        QxVisual* v10 = new QxVisual();
        v10->setName("v10");
        v10->setContext(layer, new QxTileContext(nullptr, 10, 0, 0, 0));
        t2->addChild(v10);
        QxNode* plain = add(t3, new QxNode());
        add(plain, tile(13, new QxNode()));
        QxNode* counter = add(t3, new QxNode());
        counter->setContext(layer, new QxIntContext(5));
        add(counter, tile(14, new QxNode()));
        QxNode* t50 = add(t4, tile(50, new QxNode()));
        add(t50, tile(7, new QxNode()));
        QxNode* otherNode = add(root.get(), new QxNode());
        otherNode->setContext(other, new QxTileContext(nullptr, 99, 0, 0, 0));
        add(otherNode, tile(6, new QxNode()));
    }
};

// Counts the groups the search is offered, to show where it stops.
class CountingIdVisitor : public QxSpatialIdVisitor
{
public:
    using QxSpatialIdVisitor::enter;
    using QxSpatialIdVisitor::QxSpatialIdVisitor;
    bool enter(QxNode& node) override
    {
        ++mOffered;
        return QxSpatialIdVisitor::enter(node);
    }
    int mOffered = 0;
};

} // namespace

TEST(SpatialIdVisitor, FindsANodeByItsNumberEnteringOnlySubtreesThatCanHoldIt)
{
    TileTree tree;
    struct Case
    {
        std::uint32_t id;
        const char* expected; // "" when nothing is found
    };
    const Case cases[] = {
        {0, "t0"},   {2, "t2"}, {10, "t10"}, // the group, never the visual of the same number
        {13, "t13"},                         // through a node without context
        {14, "t14"},                         // through a context without number
        {7, ""},                             // below a node numbered 50: not entered
        {6, "t6"},                           // a context under another tag does not count
        {42, ""},
    };
    for (const Case& c : cases) {
        QxSpatialIdVisitor visitor(c.id, tree.layer);
        tree.root->accept(visitor);
        EXPECT_EQ(visitor.getFound() ? visitor.getFound()->getName() : "", c.expected) << c.id;
    }
}

TEST(SpatialIdVisitor, StopsDescendingOnceFound)
{
    TileTree tree;
    CountingIdVisitor all(1000, tree.layer);
    tree.root->accept(all);
    CountingIdVisitor early(1, tree.layer);
    tree.root->accept(early);
    ASSERT_NE(early.getFound(), nullptr);
    EXPECT_EQ(early.getFound()->getName(), "t1");
    // The root and t1 itself; every later group is refused at once.
    EXPECT_LT(early.mOffered, all.mOffered);
    QxSpatialIdVisitor again(1, tree.layer);
    tree.root->accept(again);
    EXPECT_EQ(again.getFound(), early.getFound());
}
