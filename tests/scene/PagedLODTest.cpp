/*
 * Exercises paged level-of-detail nodes, from a single slot to a whole quadtree. The first tests
 * drive paging by hand: a loader stub leaves a do-nothing request in a slot, a helper plays the
 * part of its completion, and an unloader stub notes what is let go. The later tests put a small
 * tile layer behind an archive manager, where a part is built in run(), handed to the manager's
 * loaded queue and attached in complete() when the main thread processes that queue. Records
 * shared between load threads and the main thread are guarded by the layer's mutex. Requests,
 * threads and listeners hold pointers to objects on the test's stack, so the order of declaration
 * and shutdown matters.
 */
#include "SceneTestHelpers.h"

#include "application/loading/QxLayerDescription.h"
#include "application/loading/QxLoadQueue.h"
#include "application/loading/QxLoadRequest.h"
#include "application/loading/QxLoadThread.h"
#include "application/loading/QxLoadWorker.h"
#include "archivemanager/QxArchiveManager.h"
#include "archivemanager/QxArchiveManagerHost.h"
#include "archivemanager/QxILoadedSpatialListener.h"
#include "camera/QxCamera2.h"
#include "layers/QxLayer.h"
#include "layers/QxLayerLoader.h"
#include "layers/QxLayerRegistry.h"
#include "layers/QxLayerVisitor.h"
#include "scene/QxIntContext.h"
#include "scene/QxSpatialTagMap.h"
#include "scene/QxUpdateVisitor.h"
#include "threads/QxMutex.h"
#include "threads/QxScopedLock.h"
#include "tiles/QxLayerRequestFactory.h"
#include "tiles/QxPagedChildRequest.h"
#include "tiles/QxPagedLOD.h"
#include "tiles/QxQuadtreeLayout.h"
#include "tiles/QxTileContext.h"
#include "tiles/QxTileSourceRequest.h"
#include "tiles/QxTileSourceRequestFactory.h"
#include "transforms/QxTransform.h"

#include <chrono>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <thread>

namespace {

// Used as the far end of the visible range, so that only the load range decides what a slot does.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Stays pending for as long as a test likes, since running it neither fills the slot nor queues
// anything. Tests end it by calling fill() or by cancelling it.
class NullRequest : public QxLoadRequest
{
public:
    void run() override {}
    int getKind() const override { return 4; }
};

// Makes a request that does nothing and remembers which slots it was asked for.
class RecordingLoader : public QxPagedRequestFactory
{
public:
    void createRequest(QxSpatial*, int childIndex, QxRefPtr<QxLoadRequest>& out) override
    {
        out = new NullRequest();
        mSlots.push_back(childIndex);
    }
    std::vector<int> mSlots;
};

// Notes the name of each child let go and whether it was still complete at that moment. It relies
// on fill(), which gives every content group one leaf.
class RecordingUnloader : public QxUnloadHandler
{
public:
    void unload(QxSpatial& child) override
    {
        mNames.push_back(child.getName());
        const QxNode* group = child.asNode();
        // Once false it stays false, so a single child that arrives without its leaf is still
        // visible after later unloads.
        mWhole = mWhole && group && group->getNumChildren() > 0 && group->getChild(0);
    }
    std::vector<std::string> mNames;
    bool mWhole = true;
};

// A paged level of detail whose distance to the camera is the camera's height.
QxRefPtr<QxPagedLOD> makePaged()
{
    QxRefPtr<QxPagedLOD> paged(new QxPagedLOD());
    paged->setDistanceMode(QxLOD::eWorldAxisZ);
    return paged;
}

// With the distance mode set by makePaged(), the height given here is the distance that paging
// compares with the load ranges.
QxCamera2 cameraAt(float height)
{
    QxCamera2 camera(true);
    camera.setPosition(QxVec3f(0, 0, height));
    return camera;
}

// What a completed request does to its slot.
void fill(QxPagedLOD& paged, int slot, const std::string& name)
{
    // The slot must not look pending once it has content, so the request is dropped along with
    // filling the slot.
    paged.getChildEntry(slot).mRequest = nullptr;
    QxNode* content = new QxNode();
    // The name ends up in RecordingUnloader::mNames, and the leaf added next is what its mWhole
    // check looks for.
    content->setName(name);
    content->addChild(named(new QxSpatial(), name + " leaf"));
    paged.replaceChildAt(slot, content);
}

} // namespace

TEST(PagedLOD, TheUnloadMarginWidensTheLoadRangeOnBothSides)
{
    // The slot is requested and filled with the camera at loadAt, then judged with the camera at
    // checkAt. Both are heights, and released tells whether the content must be gone at the second
    // one.
    struct Case
    {
        const char* what;
        float minLoad, maxLoad, loadAt, checkAt;
        bool released;
    };
    // The margin in play is 100. With a load range of 0 to 500, content survives at 550 and at
    // exactly 600 but not at 650. With 200 to 500 it survives down to 101 and is gone at 99, and
    // above it is gone at 601.
    const Case cases[] = {
        {"inside the margin above", 0, 500, 100, 550, false},
        {"at the margin above", 0, 500, 100, 600, false},
        {"beyond the margin above", 0, 500, 100, 650, true},
        {"a minimum distance right after loading", 200, 500, 250, 250, false},
        {"at the lower border", 200, 500, 200, 200, false},
        {"inside the margin below", 200, 500, 250, 101, false},
        {"beyond the margin below", 200, 500, 250, 99, true},
        {"beyond the margin above, with a minimum", 200, 500, 250, 601, true},
    };
    for (const Case& c : cases) {
        QxRefPtr<QxPagedLOD> paged = makePaged();
        QxRefPtr<RecordingLoader> loader(new RecordingLoader());
        QxRefPtr<RecordingUnloader> unloader(new RecordingUnloader());
        // The null child leaves the slot empty, which is what makes paging ask the loader for it.
        paged->addChild(nullptr, 0.0f, kInf, loader.get(), unloader.get(), c.minLoad, c.maxLoad);

        QxCamera2 camera = cameraAt(c.loadAt);
        paged->page(&camera);
        // Stops here if nothing was requested, because the checks after it would then say nothing
        // about unloading. The case at the lower border also shows that the minimum is inclusive:
        // a slot starting at 200 is requested at 200.
        ASSERT_EQ(loader->mSlots.size(), 1u) << c.what;
        fill(*paged, 0, "tile");
        // A second paging at the same height must leave the fresh content alone. This guards
        // against a release test that treats a minimum distance differently from the load test.
        paged->page(&camera);
        ASSERT_NE(paged->getChild(0), nullptr) << c.what << ": released where it was loaded";

        camera = cameraAt(c.checkAt);
        paged->page(&camera);
        // Both outcomes are compared with one flag: a released slot is empty and its unloader was
        // called exactly once, while a kept slot has its child and an unloader that heard nothing.
        EXPECT_EQ(paged->getChild(0) == nullptr, c.released) << c.what;
        EXPECT_EQ(unloader->mNames.size(), c.released ? 1u : 0u) << c.what;
        EXPECT_TRUE(unloader->mWhole) << c.what << ": the unloader saw the content taken apart";
    }
}

TEST(PagedLOD, LoadersAreAskedOncePerUpdateForTheFirstEmptySlotInRange)
{
    QxSpatialTagMap tags;
    QxRefPtr<QxNode> scene(new QxNode());
    QxRefPtr<QxPagedLOD> paged = makePaged();
    scene->addChild(paged.get());
    QxRefPtr<RecordingLoader> loader(new RecordingLoader());
    // Slots 0, 2 and 3 are within range at the start, slots 1 and 4 are not. The order of these
    // calls fixes the slot numbers expected below.
    paged->addChild(nullptr, 0.0f, kInf, loader.get(), nullptr, 0.0f, 10.0f);
    paged->addChild(nullptr, 0.0f, kInf, loader.get(), nullptr, 50.0f, 60.0f); // out of range
    paged->addChild(nullptr, 0.0f, kInf, loader.get(), nullptr, 0.0f, 10.0f);
    paged->addChild(nullptr, 0.0f, kInf, loader.get(), nullptr, 0.1f, 10.0f);
    paged->addChild(nullptr, 0.0f, kInf, loader.get(), nullptr, 0.2f, 10.0f); // the distance is 0.1

    QxCamera2 camera = cameraAt(0.0f);
    QxUpdateVisitor update(tags, &camera);
    // Without culling the traversal reaches the paged node wherever the camera is, so only
    // distance decides what is requested.
    update.setCullingEnabled(false);
    // One call stands for one frame. Paging happens inside accept(), so each call may add at most
    // one slot to the loader's record.
    auto traverse = [&] {
        update.beginFrame();
        scene->accept(update);
    };
    using Slots = std::vector<int>;
    // The first frame asks for slot 0. In the second, slot 0 is pending and slot 1 out of range,
    // so slot 2 is asked for. The third asks for slot 3, and the fourth finds nothing left,
    // because slot 4 starts at 0.2 and the distance is 0.1.
    traverse();
    EXPECT_EQ(loader->mSlots, (Slots{0}));
    traverse();
    EXPECT_EQ(loader->mSlots, (Slots{0, 2}));
    traverse();
    traverse();
    EXPECT_EQ(loader->mSlots, (Slots{0, 2, 3}));

    // A request cancelled elsewhere (a queue being cleared) never completes: its slot is asked again.
    paged->getChildEntry(2).mRequest->cancel(false);
    traverse();
    EXPECT_EQ(loader->mSlots, (Slots{0, 2, 3, 2}));

    // Out of range by more than the margin, a pending request is cancelled and dropped.
    QxRefPtr<QxLoadRequest> pending = paged->getChildEntry(0).mRequest;
    // Slot 0 loads up to 10 and the margin adds 100, so 111 is just past the point where it is
    // given up. No other slot's load range contains 111, so no new request is made either. The
    // local reference keeps the request alive for the check after the slot has dropped it.
    camera.setPosition(QxVec3f(0, 0, 111));
    traverse();
    EXPECT_TRUE(pending->isCancelled());
    EXPECT_FALSE(paged->getChildEntry(0).mRequest);

    // noUnload keeps loaded children at any distance.
    fill(*paged, 3, "kept");
    // Must be set before the camera moves away: slot 3 also loads only up to 10, and at 10000 it
    // would otherwise be released.
    paged->setNoUnload(true);
    camera.setPosition(QxVec3f(0, 0, 10000));
    traverse();
    EXPECT_NE(paged->getChild(3), nullptr);
}

TEST(PagedLOD, EntriesStayWithTheirSlots)
{
    QxRefPtr<QxPagedLOD> paged = makePaged();
    QxRefPtr<RecordingLoader> loader(new RecordingLoader());
    QxRefPtr<RecordingUnloader> unloaders[3] = {new RecordingUnloader(), new RecordingUnloader(),
                                                new RecordingUnloader()};
    // The ranges differ per slot, 0 to 10, 1 to 20 and 2 to 30, so that an entry that ends up at
    // the wrong index shows in its numbers as well as in its unloader.
    for (int i = 0; i < 3; ++i)
        paged->addChild(nullptr, 0.0f, kInf, loader.get(), unloaders[i].get(), float(i), float(10 * i + 10));
    ASSERT_EQ(paged->getNumEntries(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(paged->getChildEntry(i).mUnloader.get(), unloaders[i].get())
            << "grown entries keep their unloaders";

    // Removing the middle slot moves the last one down: index 1 must now hold the range 2 to 30
    // and the third unloader. The visible ranges are kept in a list of their own and must shrink
    // with it.
    paged->removeChildAt(1);
    ASSERT_EQ(paged->getNumEntries(), 2u);
    EXPECT_EQ(paged->getChildEntry(1).mMinLoad, 2.0f);
    EXPECT_EQ(paged->getChildEntry(1).mMaxLoad, 30.0f);
    EXPECT_EQ(paged->getChildEntry(1).mUnloader.get(), unloaders[2].get());
    EXPECT_EQ(paged->getRanges().size(), 2u);

    // Height 1 lies within slot 0's range, so paging leaves a pending request there for the copy
    // and for the destruction check to work on.
    QxCamera2 camera = cameraAt(1.0f);
    paged->page(&camera);
    ASSERT_TRUE(paged->getChildEntry(0).mRequest);
    // A pending request belongs to the node it was made for, so the copy starts without one.
    // Loaders, unloaders and ranges describe the slot itself, and the unloader is checked to be
    // shared with the original.
    QxRefPtr<QxPagedLOD> copy(static_cast<QxPagedLOD*>(paged->clone()));
    EXPECT_FALSE(copy->getChildEntry(0).mRequest) << "a copy's slots are requested anew";
    EXPECT_EQ(copy->getChildEntry(1).mUnloader.get(), unloaders[2].get());

    // Destroying the node cancels its pending requests.
    QxRefPtr<QxLoadRequest> pending = paged->getChildEntry(0).mRequest;
    // This was the last reference to the node, so it is destroyed here. The request outlives it
    // only through the local reference.
    paged = nullptr;
    EXPECT_TRUE(pending->isCancelled());
}

namespace {

// A layer as the tiles see it: gives every tile a part holding one leaf, built on the load thread.
class TestTileSource : public QxLayer
{
public:
    TestTileSource(QxSpatialTagMap& tags, QxArchiveManager* manager, bool noUnload)
        : QxLayer("ground", "", tags, noUnload, manager), mTag(getLayerNameTag()), mManager(manager)
    {}

    QxSpatialContext* createLayerContext(QxSpatialContext* parent, int quadrant) override
    {
        const QxIntContext* value = parent ? parent->asIntContext() : nullptr;
        // Appends the quadrant as a decimal digit from 1 to 4 to the parent's value. Below a root
        // of 0 the quadrants get 1 to 4, and the last quadrant of tile 2 gets 2 * 10 + 3 + 1 = 24,
        // so a value spells out the path to its tile.
        return new QxIntContext((value ? value->getValue() : 0) * 10 + quadrant + 1);
    }
    QxRefPtr<QxLoadRequest> createLoadRequest(QxSpatial* tileNode, int partId) override;
    // Receives tiles and tile content as they are let go. Value and node count are taken at once,
    // since the subtree may be taken apart after this returns.
    void visitSpatial(QxSpatial& tile) override
    {
        QxScopedLock lock(&mMutex);
        mUnloaded.push_back({tile.getContext(mTag)->asIntContext()->getValue(), countNodes(tile)});
    }
    QxSpatialLayout* editSpatialLayout() override { return nullptr; }
    void setLODFactor(float) override {}
    void setLoadFactor(float) override {}
    float getLODFactor() const override { return 1.0f; }
    float getLoadFactor() const override { return 1.0f; }
    void accept(QxLayerVisitor& visitor) override { visitor.visitLayer(*this); }

    // Counts the node itself and everything below it. Empty slots of a paged node are null
    // children and count as 0, so a tile that still has something in it gives at least 2.
    static int countNodes(QxSpatial& spatial)
    {
        int count = 1;
        if (QxNode* group = spatial.asNode())
            for (const auto& child : group->getChildren())
                count += child ? countNodes(*child) : 0;
        return count;
    }

    QxSpatialTag mTag;
    QxArchiveManager* mManager;
    // Guards the two maps and the unload list below. Part requests write to them from load threads
    // while the test reads them on the main thread.
    QxMutex mMutex;
    // Per part: run on another thread than the main one, with the tile node detached; completed on the main
    // thread.
    std::map<int, bool> mRunApart;
    std::map<int, bool> mCompletedOnMain;
    // Per unloaded tile or tile content: its context value and the nodes still in its subtree.
    std::vector<std::pair<int, int>> mUnloaded;
    // Taken when the layer is constructed, so the layer has to be created on the thread that later
    // processes the loaded queue.
    std::thread::id mMainThread = std::this_thread::get_id();
};

class TestTileSourceLoader : public QxLayerLoader
{
public:
    explicit TestTileSourceLoader(bool noUnload) : mNoUnload(noUnload) {}
    QxRefPtr<QxLayer> load(const QxLayerDescription&, QxArchiveManager* manager) override
    {
        return new TestTileSource(*manager->getOwner(), manager, mNoUnload);
    }
    bool mNoUnload;
};

// The test layer, created through the manager's layer registry so that tiles find it.
TestTileSource* addTileSource(QxArchiveManager& manager, bool noUnload)
{
    // The name registered here must match the type name in the description passed to
    // createLayer(). That match also makes the cast valid, since this loader creates nothing but
    // TestTileSource.
    manager.getLayerRegistry()->registerLoader("TestTileSource", new TestTileSourceLoader(noUnload));
    return static_cast<TestTileSource*>(
        manager.getLayerRegistry()->createLayer({"ground", "TestTileSource", QxXmlNode()}, &manager));
}

// Builds one named leaf in run() and hangs it under the tile node in complete(). It keeps the tile
// node alive itself but holds the layer by a plain pointer, so the layer must outlive it.
class TestPartRequest : public QxLoadRequest
{
public:
    TestPartRequest(TestTileSource* source, QxSpatial* tileNode, int partId)
        : mSource(source), mTileNode(tileNode), mPartId(partId)
    {}

    void run() override
    {
        // A tile node with a parent could already be part of the scene that the main thread
        // traverses, so building counts as apart only if the node is detached and the thread is
        // not the main one.
        const bool apart = std::this_thread::get_id() != mSource->mMainThread && !mTileNode->getParent();
        mLeaf = named(new QxSpatial(), "part " + std::to_string(mPartId));
        {
            // The lock ends before the request is queued, so the mutex is not held while calling
            // into the manager.
            QxScopedLock lock(&mSource->mMutex);
            mSource->mRunApart[mPartId] = apart;
        }
        // Comes last because the main thread may complete the request as soon as it is queued. The
        // leaf and the record must be in place by then.
        mSource->mManager->addLoadedObject(QxRefPtr<QxLoadRequest>(this));
    }
    void complete() override
    {
        // A cancelled part neither touches the tile nor leaves a record, which is how a test can
        // tell that nothing was completed.
        if (isCancelled())
            return;
        mTileNode->asNode()->addChild(mLeaf.get());
        QxScopedLock lock(&mSource->mMutex);
        mSource->mCompletedOnMain[mPartId] = std::this_thread::get_id() == mSource->mMainThread;
    }
    int getKind() const override { return 4; }
    float getPriority() const override { return 1.0f; }

private:
    TestTileSource* mSource;
    QxRefPtr<QxSpatial> mTileNode;
    int mPartId;
    QxRefPtr<QxSpatial> mLeaf;
};

QxRefPtr<QxLoadRequest> TestTileSource::createLoadRequest(QxSpatial* tileNode, int partId)
{
    return new TestPartRequest(this, tileNode, partId);
}

// Owns the camera and the load queue that the manager and the load threads work with, so it is
// declared before them and must outlive them.
class TestHost : public QxArchiveManagerHost
{
public:
    QxCamera2* getCamera() override { return &mCamera; }
    void requestRedraw(bool) override {}
    QxLoadQueue* getLoadQueue() override { return &mQueue; }

    QxCamera2 mCamera{true};
    QxLoadQueue mQueue;
};

// Collects the units reported as loaded. Being a set, it hides repeated reports and only shows
// which units were heard of. mTag has to be set before the first load, as each report is compared
// with it.
class RecordingListener : public QxILoadedSpatialListener
{
public:
    void onSpatialLoaded(unsigned, QxArchiveManager*, QxSpatial* root, const QxSpatialTag& tag,
                         unsigned unit) override
    {
        mUnits.insert(unit);
        mTagsMatch = mTagsMatch && tag == mTag && root;
    }
    QxSpatialTag mTag;
    std::set<unsigned> mUnits;
    bool mTagsMatch = true;
};

// The content of a paged tile's coarse slot: the group a tile-source request built.
const QxNode* coarseContent(const QxSpatial* tile)
{
    const QxNode* paged = tile ? const_cast<QxSpatial*>(tile)->asNode() : nullptr;
    const QxSpatial* content = paged ? paged->getChild(0) : nullptr;
    return content ? const_cast<QxSpatial*>(content)->asNode() : nullptr;
}

} // namespace

// A layer's quadtree paged in by real load threads: content is built apart and attached on the main
// thread, tile by tile, down to the deepest level, and let go again as the camera rises.
TEST(PagedLOD, TilesLoadOnLoadThreadsAndAttachOnTheMainThread)
{
    QxSpatialTagMap tags;
    TestHost host;
    QxArchiveManager manager(&tags, &host, 2);
    QxRefPtr<TestTileSource> source(addTileSource(manager, false));
    RecordingListener listener;
    listener.mTag = source->mTag;
    manager.addListener(0, &listener);

    // Two threads take work from the same queue, so parts may finish in any order. The checks
    // below therefore use maps and sets rather than sequences.
    std::vector<std::unique_ptr<QxLoadThread>> threads;
    for (int i = 0; i < 2; ++i) {
        threads.push_back(std::make_unique<QxLoadThread>(
            &host.mQueue, std::make_unique<QxLoadWorker>(&host.mQueue, std::vector<int>{}, std::vector<int>{})));
        ASSERT_EQ(threads.back()->start(), 0);
    }

    // Level 2 is the deepest, which gives 21 tiles with indices 0 to 20. A root size of 1000 makes
    // the root's detail load below 1000 and that of level 1 below 500.
    QxRefPtr<QxQuadtreeLayout> layout(QxQuadtreeLayout::create(0, 2));
    layout->setRootSize(1000.0f);
    layout->initTags(tags);
    QxRefPtr<QxPagedLOD> root = layout->createRoot(manager);
    // The starting value from which the layer derives the values of all tiles below.
    root->setContext(source->mTag, new QxIntContext(0));
    root->setDistanceMode(QxLOD::eWorldAxisZ);
    QxRefPtr<QxNode> scene(new QxNode());
    scene->addChild(root.get());

    // Height 100 is within the detail distance of both the root and the level-1 tiles, so paging
    // goes on down to the deepest level.
    host.mCamera.setPosition(QxVec3f(0, 0, 100));
    QxUpdateVisitor update(tags, &host.mCamera);
    update.setCullingEnabled(false);
    // Plays the main loop: traverse to make requests, then complete what the load threads have
    // finished. The 20 seconds keep a hang from blocking the run, and the condition is asked once
    // more at the end, so a success right at the deadline still counts.
    auto runUntil = [&](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            update.beginFrame();
            scene->accept(update);
            // This is where complete() runs, so content is attached between traversals and on this
            // thread.
            manager.processLoadedQueue();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    // A tile's request and its part are separate entries in the loaded queue, so the wait below
    // asks both for 21 completed parts and for an empty queue.
    auto partsCompleted = [&] {
        QxScopedLock lock(&source->mMutex);
        return source->mCompletedOnMain.size();
    };
    // 1 + 4 + 16 tiles.
    ASSERT_TRUE(runUntil([&] { return partsCompleted() == 21 && manager.getLoadedQueueSize() == 0; }));

    EXPECT_TRUE(layout->isTileLoaded(*root));
    const QxNode* content = coarseContent(root.get());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getChild(0)->getName(), "part 0");
    EXPECT_EQ(content->getContext(source->mTag)->asIntContext()->getValue(), 0);
    // Slot 0 of a tile holds its coarse content and slot 1 the group of its four quadrants.
    const QxNode* quadrants = root->getChild(1)->asNode();
    ASSERT_NE(quadrants, nullptr);
    ASSERT_EQ(quadrants->getNumChildren(), 4u);
    const QxSpatialTag& layerTag = tags.getOrCreateTag("layer");
    for (int k = 0; k < 4; ++k) {
        QxPagedLOD* quadrant = quadrants->getChild(k)->asPagedLOD();
        ASSERT_NE(quadrant, nullptr) << k;
        const QxTileContext* tile = quadrant->getTileContext();
        ASSERT_NE(tile, nullptr);
        // Indices run level by level: the children of tile i are 4 * i + 1 to 4 * i + 4. The
        // root's are 1 to 4, and the last child of tile 4 is 4 * 4 + 4 = 20.
        EXPECT_EQ(tile->getIndex(), k + 1);
        EXPECT_EQ(tile->getLevel(), 1);
        EXPECT_EQ(tile->getLayout(), layout.get());
        EXPECT_EQ(quadrant->getContext(source->mTag)->asIntContext()->getValue(), k + 1);
        // The same context object is expected under the general layer tag and under the layer's
        // own tag.
        EXPECT_EQ(quadrant->getContext(layerTag), quadrant->getContext(source->mTag));
        EXPECT_EQ(quadrant->getLocalTransform().getTranslation(),
                  layout->computeTileTransform(k + 1).getTranslation());
        // The quadrants take the distance mode set on the root. Without that their distance would
        // not follow the camera's height, and the heights used in this test would mean nothing for
        // them.
        EXPECT_EQ(quadrant->getDistanceMode(), QxLOD::eWorldAxisZ);
        ASSERT_NE(coarseContent(quadrant), nullptr);
        EXPECT_EQ(coarseContent(quadrant)->getChild(0)->getName(), "part " + std::to_string(k + 1));
        const QxNode* fine = quadrant->getChild(1)->asNode();
        ASSERT_TRUE(fine && fine->getNumChildren() == 4u) << k;
        // The deepest tiles have a single slot, loaded at any distance.
        EXPECT_EQ(fine->getChild(3)->asPagedLOD()->getNumEntries(), 1u);
        EXPECT_EQ(fine->getChild(3)->asPagedLOD()->getTileContext()->getIndex(), int(4 * (k + 1) + 4));
    }
    {
        QxScopedLock lock(&source->mMutex);
        for (const auto& [part, apart] : source->mRunApart)
            EXPECT_TRUE(apart) << "part " << part << " was built on a load thread, apart from the scene";
        for (const auto& [part, onMain] : source->mCompletedOnMain)
            EXPECT_TRUE(onMain) << "part " << part;
    }
    // Units are unsigned and distinct here, so 21 of them with 20 as the largest are exactly 0 to
    // 20.
    EXPECT_EQ(listener.mUnits.size(), 21u);
    EXPECT_EQ(*listener.mUnits.rbegin(), 20u);
    EXPECT_TRUE(listener.mTagsMatch);

    // Rising beyond the level-1 tiles' detail distance (500) and their margin lets their quadrants go; the
    // layer hears of each of the 16 deepest tiles (and of their content) while it is still whole.
    host.mCamera.setPosition(QxVec3f(0, 0, 700));
    // At 700 the level-1 tiles are past 500 + 100 and drop their slot 1, while the root's 1000
    // still holds. That keeps the quadrants group in place, so the pointer to it stays valid
    // throughout the wait.
    ASSERT_TRUE(runUntil([&] {
        for (int k = 0; k < 4; ++k)
            if (quadrants->getChild(k)->asNode()->getChild(1))
                return false;
        return true;
    }));
    EXPECT_NE(root->getChild(1), nullptr);
    {
        QxScopedLock lock(&source->mMutex);
        std::set<int> values;
        for (const auto& [value, nodes] : source->mUnloaded) {
            values.insert(value);
            EXPECT_GE(nodes, 2) << "tile " << value << " was taken apart before the layer heard of it";
        }
        // Only two-digit values appear, one for each level-2 tile. A single digit would mean that
        // a level-1 tile had been let go too.
        EXPECT_EQ(values, (std::set<int>{11, 12, 13, 14, 21, 22, 23, 24, 31, 32, 33, 34, 41, 42, 43, 44}));
    }

    // The stop flags are set first and the queue is woken after, so that a thread waiting for work
    // sees its flag. Joining comes last, and has to happen before the queue and the layer go out
    // of scope.
    for (auto& thread : threads)
        thread->setStopRequested(true);
    host.mQueue.wake();
    for (auto& thread : threads)
        thread->join();
    // The listener is a local declared after the manager and so is destroyed before it. It must be
    // taken off the manager by then.
    manager.removeListener(0, &listener);
}

TEST(PagedLOD, TileSourceRequestsNeedATileAndStopWhenCancelled)
{
    QxSpatialTagMap tags;
    TestHost host;
    QxArchiveManager manager(&tags, &host, 2);
    QxRefPtr<QxTileSourceRequestFactory> factory(new QxTileSourceRequestFactory(&manager));
    QxRefPtr<QxLayerRequestFactory> layerFactory(new QxLayerRequestFactory(&manager, factory.get(), nullptr));
    QxRefPtr<QxQuadtreeLayout> layout(QxQuadtreeLayout::create(0, 1));
    const QxSpatialTag& tileTag = tags.getOrCreateTag("spatialLayout");

    struct Case
    {
        const char* what;
        std::function<QxSpatial*()> make;
        bool requested;
    };
    const Case cases[] = {
        {"a plain group", [] { return new QxNode(); }, false},
        {"no tile context", [&] { return new QxPagedLOD(tileTag); }, false},
        {"a tile without layout",
         [&] {
             auto* paged = new QxPagedLOD(tileTag);
             paged->setContext(tileTag, new QxTileContext(nullptr, 0, 0, 0, 0));
             return paged;
         },
         false},
        {"a tile of a layout",
         [&] {
             auto* paged = new QxPagedLOD(tileTag);
             paged->setContext(tileTag, new QxTileContext(layout.get(), 0, 0, 0, 0));
             return paged;
         },
         true},
    };
    // Both loaders of a tile's slots: a request made for anything but a tile could fill nothing, and is
    // neither made nor queued.
    for (QxPagedRequestFactory* loader : {static_cast<QxPagedRequestFactory*>(factory.get()),
                                          static_cast<QxPagedRequestFactory*>(layerFactory.get())}) {
        for (const Case& c : cases) {
            // Takes ownership of the node made for the case, so it is freed at the end of each
            // round.
            QxRefPtr<QxSpatial> node(c.make());
            QxRefPtr<QxLoadRequest> out;
            loader->createRequest(node.get(), 0, out);
            EXPECT_EQ(bool(out), c.requested) << c.what;
            EXPECT_EQ(host.mQueue.size(), c.requested ? 1u : 0u) << c.what;
            // Empties the queue so that the next case counts from 0.
            host.mQueue.clear();
        }
    }

    // Without sources the tile completes with an empty group at priority 1.
    QxRefPtr<QxPagedLOD> paged(new QxPagedLOD(tileTag));
    paged->setContext(tileTag, new QxTileContext(layout.get(), 3, 0, 0, 1));
    // The tile has a layer context here, but no layer is registered yet, so no part is made and
    // the group stays empty.
    paged->setContext(tags.getOrCreateTag("layer::ground"), new QxIntContext(5));
    paged->addChild(nullptr, 0, kInf);
    QxRefPtr<QxTileSourceRequest> request(new QxTileSourceRequest(&manager, paged.get(), 0));
    // The request is stored in the slot as paging would do it, so that the check after completion
    // can show that the slot was freed.
    paged->getChildEntry(0).mRequest = request;
    request->run();
    EXPECT_EQ(request->getPriority(), 1.0f);
    ASSERT_EQ(manager.getLoadedQueueSize(), 1u);
    manager.processLoadedQueue();
    ASSERT_NE(coarseContent(paged.get()), nullptr);
    EXPECT_EQ(coarseContent(paged.get())->getNumChildren(), 0u);
    EXPECT_FALSE(paged->getChildEntry(0).mRequest);

    // With a source, the part runs at once; cancelling before completion leaves the slot as it was and
    // cancels the part.
    QxRefPtr<TestTileSource> source(addTileSource(manager, false));
    // Empties the slot again, so that anything the cancelled request attached would show.
    paged->replaceChildAt(0, nullptr);
    request = new QxTileSourceRequest(&manager, paged.get(), 0);
    paged->getChildEntry(0).mRequest = request;
    // The part is run from inside this call and queues itself, then the tile's request follows,
    // hence the 2 entries in the loaded queue. One outstanding part lowers the priority from 1 to
    // 0.9.
    request->run();
    EXPECT_EQ(request->getSubJobCount(), 1u);
    EXPECT_FLOAT_EQ(request->getPriority(), 0.9f);
    EXPECT_EQ(manager.getLoadedQueueSize(), 2u);
    request->cancel(false);
    EXPECT_EQ(request->getSubJobCount(), 0u);
    // Completing a cancelled request by hand must do nothing, just as when the manager comes
    // across it.
    request->complete();
    EXPECT_EQ(paged->getChild(0), nullptr);
    manager.processLoadedQueue(); // drops both, completing neither
    EXPECT_EQ(manager.getLoadedQueueSize(), 0u);
    EXPECT_TRUE(source->mCompletedOnMain.empty());
    // The next paging frees the slot of the cancelled request and asks again.
    paged->getChildEntry(0).mLoader = factory;
    QxCamera2 camera = cameraAt(10);
    paged->page(&camera);
    // The old request is still held by the local reference, so its address cannot be reused and
    // comparing pointers really tells the two apart.
    EXPECT_NE(paged->getChildEntry(0).mRequest.get(), request.get());
    EXPECT_TRUE(paged->getChildEntry(0).mRequest);
    // The host is destroyed after the manager, so the request just queued is dropped here rather
    // than left to outlive the manager it was made with.
    host.mQueue.clear();
}

TEST(PagedLOD, CancellingASlotRequestEmptiesItsSlotAtOnce)
{
    QxSpatialTagMap tags;
    TestHost host;
    QxArchiveManager manager(&tags, &host, 2);
    QxRefPtr<QxQuadtreeLayout> layout(QxQuadtreeLayout::create(0, 1));
    const QxSpatialTag& tileTag = tags.getOrCreateTag("spatialLayout");

    struct Case
    {
        const char* what;
        // Makes one of the two kinds of request for slot 0 of the given tile. Both have to treat
        // their slot in the same way.
        std::function<QxLoadRequest*(QxPagedLOD*)> make;
    };
    const Case cases[] = {
        {"tile source", [&](QxPagedLOD* paged) { return new QxTileSourceRequest(&manager, paged, 0); }},
        {"paged child",
         [&](QxPagedLOD* paged) {
             return new QxPagedChildRequest(&manager, paged, 0, tags.getOrCreateTag("layer"), nullptr, nullptr,
                                            nullptr);
         }},
    };
    for (const Case& c : cases) {
        QxRefPtr<QxPagedLOD> paged(new QxPagedLOD(tileTag));
        paged->setContext(tileTag, new QxTileContext(layout.get(), 0, 0, 0, 0));
        paged->addChild(nullptr, 0, kInf);
        QxRefPtr<QxLoadRequest> request(c.make(paged.get()));
        paged->getChildEntry(0).mRequest = request;

        // The slot must be empty right after this call, without waiting for another paging.
        request->cancel(false);
        EXPECT_FALSE(paged->getChildEntry(0).mRequest) << c.what << ": the slot kept a cancelled request";

        // A request pending when its node goes is cancelled by it, and never reaches the node again.
        request = c.make(paged.get());
        paged->getChildEntry(0).mRequest = request;
        // Destroys the node while the request lives on through the local reference. The two calls
        // that follow must then work without reaching for the node.
        paged = nullptr;
        EXPECT_TRUE(request->isCancelled()) << c.what;
        request->cancel(false);
        request->complete();
    }
}

TEST(PagedLOD, QuadrantsOfANoUnloadSourceKeepTheirContent)
{
    QxSpatialTagMap tags;
    QxArchiveManager manager(&tags, nullptr, 2); // no load queue: the quadrants' own requests are cancelled
    QxRefPtr<TestTileSource> source(addTileSource(manager, true));
    QxRefPtr<QxQuadtreeLayout> layout(QxQuadtreeLayout::create(0, 3));
    layout->setRootSize(800.0f);
    layout->initTags(tags);
    QxRefPtr<QxPagedLOD> root = layout->createRoot(manager);
    root->setContext(source->mTag, new QxIntContext(0));
    ASSERT_EQ(root->getNumEntries(), 2u);
    // The two slots meet at the root size: detail loads up to 800 and the coarse content is
    // visible from 800 on. Each level halves this, hence the 400 for the quadrants.
    EXPECT_EQ(root->getChildEntry(1).mMaxLoad, 800.0f);
    EXPECT_EQ(root->getMinRange(0), 800.0f);

    QxRefPtr<QxLoadRequest> request;
    root->getChildEntry(1).mLoader->createRequest(root.get(), 1, request);
    ASSERT_TRUE(request);
    // The factory still hands out the request, but already cancelled, so a caller has to check for
    // that as well as for null.
    EXPECT_TRUE(request->isCancelled()) << "no queue to run it";
    // Completing it by hand still builds the quadrants.
    QxRefPtr<QxPagedChildRequest> child(new QxPagedChildRequest(
        &manager, root.get(), 1, tags.getOrCreateTag("layer"), root->getChildEntry(0).mLoader.get(),
        root->getChildEntry(1).mLoader.get(), nullptr));
    // Completion fills the slot this request was made for and then frees it, which the last check
    // of the test confirms.
    root->getChildEntry(1).mRequest = child;
    child->complete();
    const QxNode* quadrants = root->getChild(1) ? root->getChild(1)->asNode() : nullptr;
    ASSERT_NE(quadrants, nullptr);
    EXPECT_EQ(quadrants->getName(), "tile_0_0_0_0");
    for (int k = 0; k < 4; ++k) {
        QxPagedLOD* quadrant = quadrants->getChild(k)->asPagedLOD();
        ASSERT_NE(quadrant, nullptr);
        // The layer was created with noUnload, and the quadrants take that over although it was
        // never set on the root by hand.
        EXPECT_TRUE(quadrant->getNoUnload());
        // With 3 as the deepest level, level-1 tiles still have a detail slot. Only the deepest
        // tiles make do with one.
        ASSERT_EQ(quadrant->getNumEntries(), 2u);
        EXPECT_EQ(quadrant->getChildEntry(1).mUnloader, nullptr);
        EXPECT_EQ(quadrant->getChildEntry(1).mMaxLoad, 400.0f);
        EXPECT_EQ(quadrant->getMinRange(0), 400.0f);
    }
    EXPECT_FALSE(root->getChildEntry(1).mRequest);
}
