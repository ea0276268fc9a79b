/*
 * Checks the order in which a visitor walks a scene tree, and which children it is given. A
 * recording visitor writes a line for each accept, enter and leave, and the tests compare that log
 * with the expected one for depth-first, breadth-first and stacked depth-first walks. Later tests
 * change the tree in the middle of a walk or attach a batch to the root, and there the log of a
 * second, plain walk serves as the reference.
 */
#include "SceneTestHelpers.h"

#include "lod/QxSwitch.h"
#include "scene/QxChildBatch.h"
#include "scene/QxNodeVisitor.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Logs what the walk does to each node, and refuses to enter the group named mRefused.
class RecordingVisitor : public QxNodeVisitor
{
public:
    RecordingVisitor(int mode, int order, std::string refused = "")
        : QxNodeVisitor(mode, order), mRefused(std::move(refused))
    {}

    // Going on to the children is up to the visitor: without the call to traverse a depth-first
    // walk would end at this node.
    void apply(QxNode& node) override
    {
        mLog.push_back("accept " + node.getName());
        traverse(node);
    }
    // Marked in the log as a switch, so that a dispatch to the plain group overload would be
    // noticed.
    void apply(QxSwitch& node) override
    {
        mLog.push_back("accept switch " + node.getName());
        traverse(node);
    }
    void apply(QxSpatial& spatial) override { mLog.push_back("accept " + spatial.getName()); }
    void apply(QxVisual& visual) override { mLog.push_back("accept visual " + visual.getName()); }
    // Logged before the answer is given, so a refused group shows up as an enter without a leave
    // and without its children.
    bool enter(QxNode& node) override
    {
        mLog.push_back("enter " + node.getName());
        return node.getName() != mRefused;
    }
    void leave(QxNode& node) override { mLog.push_back("leave " + node.getName()); }

    // Public because the tests compare it directly, and one of them lets a child batch write into
    // the same list.
    std::vector<std::string> mLog;

private:
    std::string mRefused;
};

// root (A (C), B)
QxRefPtr<QxNode> makeTree()
{
    // The returned reference owns the tree, since each child is held by its parent. A comes before
    // B, which is what makes the visiting orders differ.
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

// The walk starts with traverse on the root, not with accept, so no log contains an "accept root".
TEST(NodeVisitor, VisitOrders)
{
    struct Case
    {
        const char* what;
        int order;
        const char* refused;
        Log expected;
    };
    // In the breadth-first and stacked walks a group is entered without being applied first, which
    // is why "accept A" is found in the depth-first logs alone. Breadth first leaves a group
    // before its children are visited: root queues A and B, A queues C, so C comes after B. A
    // refused group loses its subtree, but its siblings are still visited.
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
        // A new visitor per case, as the log is never cleared.
        RecordingVisitor visitor(QxNodeVisitor::eTraverseAllChildren, c.order, c.refused);
        visitor.traverse(*root);
        EXPECT_EQ(visitor.mLog, c.expected) << c.what;
    }
}

// Each node kind must reach its own overload through accept, including kinds nested under a group.
// Starting with accept on the root also puts the root itself into the log, unlike a start with
// traverse.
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

// A walk covers what lies below its starting node. A leaf has nothing below it and is not applied
// itself.
TEST(NodeVisitor, BreadthFirstWalkOfALeafVisitsNothing)
{
    QxRefPtr<QxSpatial> leaf(named(new QxSpatial(), "leaf"));
    RecordingVisitor visitor(QxNodeVisitor::eTraverseAllChildren, QxNodeVisitor::eBreadthFirst);
    visitor.traverse(*leaf);
    EXPECT_TRUE(visitor.mLog.empty());
}

// The switch filters its children when they are collected, so the filter works the same in both
// walk orders. Asking for all children brings the inactive one back.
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
        // The second argument is the child's value: true makes it active.
        sw->addChild(named(new QxSpatial(), "on"), true);
        sw->addChild(named(new QxSpatial(), "off"), false);
        RecordingVisitor visitor(c.mode, c.order);
        visitor.traverse(*sw);
        EXPECT_EQ(visitor.mLog, c.expected) << "mode " << c.mode << " order " << c.order;
    }
}

// The values form a list parallel to the children, and every change of one has to be matched in
// the other, or a child would be shown or hidden by its neighbour's value.
TEST(NodeVisitor, SwitchValuesFollowItsChildren)
{
    QxRefPtr<QxSwitch> sw(new QxSwitch());
    // Default for children added without a value, such as the null entry and the inserted child
    // below; an explicit value overrides it.
    sw->setNewChildValue(false);
    sw->addChild(named(new QxSpatial(), "a"), true);
    sw->addChild(nullptr);
    sw->addChild(named(new QxSpatial(), "c"), true);
    EXPECT_EQ(sw->getValues(), (std::vector<bool>{true, false, true}));

    // Inserting and removing entries, null ones included, must not shift values onto other children.
    sw->insertChild(named(new QxSpatial(), "new"), 1);
    // The children are now a, new, null, c. The inserted child takes the default, and the value of
    // c moves from index 2 to 3 together with c.
    EXPECT_EQ(sw->getValues(), (std::vector<bool>{true, false, false, true}));
    // Removes the null entry, which can only be addressed by its index.
    sw->removeChildAt(2);
    EXPECT_EQ(sw->getValues(), (std::vector<bool>{true, false, true}));
    sw->removeChild(sw->getChild(0));
    EXPECT_EQ(sw->getValues(), (std::vector<bool>{false, true}));
    EXPECT_EQ(sw->getChild(1)->getName(), "c");

    clearDirtyFlags(*sw);
    sw->setValue(1, true);
    // Setting a value the child already has must not mark anything, as nothing visible changes.
    EXPECT_EQ(dirtyFlags(*sw), "");
    sw->setValue(0, true);
    EXPECT_EQ(dirtyFlags(*sw), "WBU");
}

TEST(NodeVisitor, DepthFirstWalksTakeTheSubtreesAheadAsTheyAreWhenReached)
{
    // root (S0 .. S5), each Sk a chain of groups Sk.1 (Sk.2 (Sk.3 (leaf Sk.4))); the change is made when the
    // walk enters the node named `at`, in a subtree the walk reaches later. The dropped nodes are freed at
    // once: nothing of the walk (nor of its look-ahead) may still read them. Both depth-first walks; the
    // stacked one takes the siblings last first, so for it the cases count the chains from the other end.
    struct Case
    {
        const char* what;
        const char* at;
        std::function<void(QxNode& root)> change;
    };
    // The lambdas below capture this variable by reference, so it must hold the order of the
    // current walk before any of them is called.
    int order = QxNodeVisitor::eDepthFirst;
    // Translates "the k-th chain the walk reaches" into a child index. The stacked walk starts at
    // the last of the six siblings, so k = 1 becomes index 4 there and stays 1 otherwise.
    const auto place = [&](int k) { return order == QxNodeVisitor::eStackedDepthFirst ? 5 - k : k; };
    const auto chainOf = [&](QxNode& root, int k) { return root.getChild(place(k))->asNode(); };
    // Each change touches a subtree that has not been reached yet. In the first case the walk is
    // entering S1 when S2 loses its chain, so S2 must then be walked as an empty group.
    const Case cases[] = {
        {"the chain under the next sibling dropped", "S1",
         [&](QxNode& root) { chainOf(root, 2)->removeChildAt(0); }},
        {"the chain under the sibling after next replaced, from deep in the current subtree", "S1.3",
         [&](QxNode& root) { chainOf(root, 3)->replaceChildAt(0, named(new QxSpatial(), "X")); }},
        {"a deep group ahead given a child and its first child taken away", "S2.2",
         [&](QxNode& root) {
             // Two steps below S3, this is S3.2. Adding Y first and then removing index 0 drops
             // S3.3 and leaves Y as the single child, so an earlier look at the first child would
             // now be out of date.
             QxNode* group = chainOf(root, 3)->getChild(0)->asNode()->getChild(0)->asNode();
             group->addChild(named(new QxSpatial(), "Y"));
             group->removeChildAt(0);
         }},
        {"every sibling ahead emptied", "S0.1",
         [&](QxNode& root) {
             for (int k = 1; k < 6; ++k)
                 chainOf(root, k)->removeChildAt(0);
         }},
    };
    // Carries out the change of a case at the moment the walk enters the chosen node, then records
    // as usual.
    class ChangingVisitor : public RecordingVisitor
    {
    public:
        ChangingVisitor(int order, const Case& c, std::string at, QxNode& root)
            : RecordingVisitor(QxNodeVisitor::eTraverseAllChildren, order), mCase(c), mAt(std::move(at)),
              mRoot(root)
        {}
        bool enter(QxNode& node) override
        {
            // The change comes before the base class answers, so it is done before the children of
            // this node are visited. Node names are unique in the tree, so it happens once per
            // walk.
            if (node.getName() == mAt)
                mCase.change(mRoot);
            return RecordingVisitor::enter(node);
        }

    private:
        // Refers to the case and does not copy it, so the table has to outlive the visitor.
        const Case& mCase;
        std::string mAt;
        QxNode& mRoot;
    };
    for (const int walk : {QxNodeVisitor::eDepthFirst, QxNodeVisitor::eStackedDepthFirst})
        for (const Case& c : cases) {
            // Every run needs a new tree, because the change destroys part of it.
            QxRefPtr<QxNode> root(named(new QxNode(), "root")->asNode());
            for (int k = 0; k < 6; ++k) {
                QxNode* parent = root.get();
                std::string name = "S" + std::to_string(k);
                // Builds the four nested groups, for instance S2, S2.1, S2.2 and S2.3. The name is
                // prepared for the next level each time, so after the loop it is S2.4, the name of
                // the leaf.
                for (int level = 0; level < 4; ++level) {
                    QxNode* group = named(new QxNode(), name)->asNode();
                    parent->addChild(group);
                    parent = group;
                    name = "S" + std::to_string(k) + "." + std::to_string(level + 1);
                }
                parent->addChild(named(new QxSpatial(), name));
            }
            // Has to come before the call to place below, which reads it, and before the walk,
            // whose change reads it through chainOf.
            order = walk;
            std::string at = c.at;
            // Mirrors the digit after the S so that the change happens in the matching chain: for
            // the stacked walk "S1.3" becomes "S4.3".
            at[1] = static_cast<char>('0' + place(at[1] - '0'));
            ChangingVisitor changing(order, c, at, *root);
            changing.traverse(*root);
            // Walks the tree again once it has its final shape. The change affected places the
            // first walk had not reached, so both logs must be equal; a difference means that the
            // first walk used children it had looked at too early.
            RecordingVisitor after(QxNodeVisitor::eTraverseAllChildren, order);
            after.traverse(*root);
            EXPECT_EQ(changing.mLog, after.mLog) << c.what << ", order " << order;
        }
}

TEST(NodeVisitor, StackedWalkAsksAGroupsBatchForEachChildBeforeReachingIt)
{
    // root (P0 (L0) .. P5 (L5)) with a batch, the walk's own log and the batch's asks in one list. The places
    // the batch is given count the children the walk takes, which a null entry is not.
    class LoggingBatch : public QxChildBatch
    {
    public:
        explicit LoggingBatch(Log& log) : mLog(log) {}
        // The two passes do nothing here, since this test is about the requests the walk makes
        // ahead of time.
        void runTransformPass(QxNode&, QxTransformUpdateVisitor&) override {}
        void runUpdatePass(QxNode&, QxUpdateVisitor&) override {}
        // Called by the walk before it reaches the child, with the child and its place among the
        // children taken.
        void fetchAhead(const QxSpatial* child, std::size_t index) override
        {
            mLog.push_back("ahead " + child->getName() + " at " + std::to_string(index));
        }

    private:
        // Shares the visitor's log, so requests and visits end up in one list in the order they
        // happened. The visitor has to exist before the batch does.
        Log& mLog;
    };
    for (const bool withNull : {false, true}) {
        QxRefPtr<QxNode> root(named(new QxNode(), "root")->asNode());
        for (int k = 0; k < 6; ++k) {
            // Shifts the child indices from P2 on by one: P2 is then child 3 of the root, while
            // the batch must still be given 2.
            if (withNull && k == 2)
                root->addChild(nullptr);
            QxNode* point = named(new QxNode(), "P" + std::to_string(k))->asNode();
            point->addChild(named(new QxSpatial(), "L" + std::to_string(k)));
            root->addChild(point);
        }
        // Reference walk, run before the batch is attached.
        RecordingVisitor plain(QxNodeVisitor::eTraverseAllChildren, QxNodeVisitor::eStackedDepthFirst);
        plain.traverse(*root);

        RecordingVisitor batched(QxNodeVisitor::eTraverseAllChildren, QxNodeVisitor::eStackedDepthFirst);
        // Attached to the root alone, so requests are expected for P0 to P5 and not for the leaves
        // below them.
        root->setChildBatch(new LoggingBatch(batched.mLog));
        batched.traverse(*root);
        Log walk;
        // Drops the requests and keeps the visits. A search with rfind from position 0 matches
        // nothing but the start of the entry.
        for (const std::string& entry : batched.mLog)
            if (entry.rfind("ahead ", 0) != 0)
                walk.push_back(entry);
        // The batch may add requests but must not alter what is visited or in which order.
        EXPECT_EQ(walk, plain.mLog) << "with a null entry: " << withNull;
        for (int k = 0; k < 6; ++k) {
            const std::string name = "P" + std::to_string(k);
            const std::string ahead = "ahead " + name + " at " + std::to_string(k);
            const auto asked = std::find(batched.mLog.begin(), batched.mLog.end(), ahead);
            const auto entered = std::find(batched.mLog.begin(), batched.mLog.end(), "enter " + name);
            // Exactly one request per child, with the right place in its text; a wrong place would
            // give a count of 0.
            EXPECT_EQ(std::count(batched.mLog.begin(), batched.mLog.end(), ahead), 1)
                << ahead << ", with a null entry: " << withNull;
            // Both iterators point into the same log, so the smaller one is the earlier event: a
            // request that came after entering the child would be of no use.
            EXPECT_LT(asked, entered) << name << ", with a null entry: " << withNull;
        }
    }
}
