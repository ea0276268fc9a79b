#include "SceneTestHelpers.h"

#include "scene/QxNodeVisitor.h"
#include "scene/QxSwitch.h"

#include <vector>

namespace {

// Logs what the walk does to each node, and refuses to enter the group named mRefused.
class RecordingVisitor : public QxNodeVisitor
{
public:
    RecordingVisitor(int mode, int order, std::string refused = "")
        : QxNodeVisitor(mode, order), mRefused(std::move(refused))
    {}

    void apply(QxNode& node) override
    {
        mLog.push_back("accept " + node.getName());
        traverse(node);
    }
    void apply(QxSwitch& node) override
    {
        mLog.push_back("accept switch " + node.getName());
        traverse(node);
    }
    void apply(QxSpatial& spatial) override { mLog.push_back("accept " + spatial.getName()); }
    void apply(QxVisual& visual) override { mLog.push_back("accept visual " + visual.getName()); }
    bool enter(QxNode& node) override
    {
        mLog.push_back("enter " + node.getName());
        return node.getName() != mRefused;
    }
    void leave(QxNode& node) override { mLog.push_back("leave " + node.getName()); }

    std::vector<std::string> mLog;

private:
    std::string mRefused;
};

// root (A (C), B)
QxRefPtr<QxNode> makeTree()
{
    QxRefPtr<QxNode> root(new QxNode());
    root->setName("root");
    QxNode* a = new QxNode();
    a->setName("A");
    root->addChild(a);
    root->addChild(named(new QxSpatial(), "B"));
    a->addChild(named(new QxSpatial(), "C"));
    return root;
}

using Log = std::vector<std::string>;

} // namespace

TEST(NodeVisitor, VisitOrders)
{
    struct Case
    {
        const char* what;
        int order;
        const char* refused;
        Log expected;
    };
    const Case cases[] = {
        {"depth first",
         QxNodeVisitor::eDepthFirst,
         "",
         {"enter root", "accept A", "enter A", "accept C", "leave A", "accept B", "leave root"}},
        {"breadth first",
         QxNodeVisitor::eBreadthFirst,
         "",
         {"enter root", "leave root", "enter A", "leave A", "accept B", "accept C"}},
        {"depth first, A refused",
         QxNodeVisitor::eDepthFirst,
         "A",
         {"enter root", "accept A", "enter A", "accept B", "leave root"}},
        {"breadth first, A refused",
         QxNodeVisitor::eBreadthFirst,
         "A",
         {"enter root", "leave root", "enter A", "accept B"}},
        {"depth first, root refused", QxNodeVisitor::eDepthFirst, "root", {"enter root"}},
        {"breadth first, root refused", QxNodeVisitor::eBreadthFirst, "root", {"enter root"}},
        {"stacked depth first: last child first, groups entered and left around their subtree",
         QxNodeVisitor::eStackedDepthFirst,
         "",
         {"enter root", "accept B", "enter A", "accept C", "leave A", "leave root"}},
        {"stacked depth first, A refused",
         QxNodeVisitor::eStackedDepthFirst,
         "A",
         {"enter root", "accept B", "enter A", "leave root"}},
        {"stacked depth first, root refused", QxNodeVisitor::eStackedDepthFirst, "root", {"enter root"}},
    };
    for (const Case& c : cases) {
        QxRefPtr<QxNode> root = makeTree();
        RecordingVisitor visitor(QxNodeVisitor::eTraverseAllChildren, c.order, c.refused);
        visitor.traverse(*root);
        EXPECT_EQ(visitor.mLog, c.expected) << c.what;
    }
}

TEST(NodeVisitor, AcceptDispatchesOnTheNodeKind)
{
    QxRefPtr<QxNode> root(new QxNode());
    root->setName("root");
    root->addChild(named(new QxVisual(), "V"));
    QxSwitch* sw = new QxSwitch();
    sw->setName("S");
    root->addChild(sw);
    sw->addChild(named(new QxSpatial(), "L"));

    RecordingVisitor visitor(QxNodeVisitor::eTraverseAllChildren, QxNodeVisitor::eDepthFirst);
    root->accept(visitor);
    EXPECT_EQ(visitor.mLog, (Log{"accept root", "enter root", "accept visual V", "accept switch S", "enter S",
                                 "accept L", "leave S", "leave root"}));
}

TEST(NodeVisitor, BreadthFirstWalkOfALeafVisitsNothing)
{
    QxRefPtr<QxSpatial> leaf(named(new QxSpatial(), "leaf"));
    RecordingVisitor visitor(QxNodeVisitor::eTraverseAllChildren, QxNodeVisitor::eBreadthFirst);
    visitor.traverse(*leaf);
    EXPECT_TRUE(visitor.mLog.empty());
}

TEST(NodeVisitor, SwitchHandsOverItsActiveChildrenUnlessAllAreAsked)
{
    struct Case
    {
        int mode;
        int order;
        Log expected;
    };
    const Case cases[] = {
        {QxNodeVisitor::eTraverseAllChildren,
         QxNodeVisitor::eDepthFirst,
         {"enter S", "accept on", "accept off", "leave S"}},
        {QxNodeVisitor::eTraverseActiveChildren, QxNodeVisitor::eDepthFirst, {"enter S", "accept on", "leave S"}},
        {QxNodeVisitor::eTraverseActiveChildren,
         QxNodeVisitor::eBreadthFirst,
         {"enter S", "leave S", "accept on"}},
    };
    for (const Case& c : cases) {
        QxRefPtr<QxSwitch> sw(new QxSwitch());
        sw->setName("S");
        sw->addChild(named(new QxSpatial(), "on"), true);
        sw->addChild(named(new QxSpatial(), "off"), false);
        RecordingVisitor visitor(c.mode, c.order);
        visitor.traverse(*sw);
        EXPECT_EQ(visitor.mLog, c.expected) << "mode " << c.mode << " order " << c.order;
    }
}

TEST(NodeVisitor, SwitchValuesFollowItsChildren)
{
    QxRefPtr<QxSwitch> sw(new QxSwitch());
    sw->setNewChildValue(false);
    sw->addChild(named(new QxSpatial(), "a"), true);
    sw->addChild(nullptr);
    sw->addChild(named(new QxSpatial(), "c"), true);
    EXPECT_EQ(sw->getValues(), (std::vector<bool>{true, false, true}));

    // Inserting and removing entries, null ones included, must not shift values onto other children.
    sw->insertChild(named(new QxSpatial(), "new"), 1);
    EXPECT_EQ(sw->getValues(), (std::vector<bool>{true, false, false, true}));
    sw->removeChildAt(2);
    EXPECT_EQ(sw->getValues(), (std::vector<bool>{true, false, true}));
    sw->removeChild(sw->getChild(0));
    EXPECT_EQ(sw->getValues(), (std::vector<bool>{false, true}));
    EXPECT_EQ(sw->getChild(1)->getName(), "c");

    clearDirtyFlags(*sw);
    sw->setValue(1, true);
    EXPECT_EQ(dirtyFlags(*sw), "");
    sw->setValue(0, true);
    EXPECT_EQ(dirtyFlags(*sw), "WBU");
}
