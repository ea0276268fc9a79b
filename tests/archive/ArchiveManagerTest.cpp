/*
 * Runs the archive manager against real files, a local HTTP server and a load thread, and checks
 * what it registers at start-up. The fixture gives each test a manager, a host that counts its
 * requests and a scratch folder; byte arrays with a computed pattern are serialized, loaded back
 * and compared byte for byte. Finished loads take a second path: a request is handed to the loaded
 * queue, from any thread, and is completed when the main thread calls processLoadedQueue. The
 * tests of that path drive the calls by hand, so order, redraw requests and references can be
 * checked after each step.
 */
#include "application/loading/QxLoadQueue.h"
#include "application/loading/QxLoadRequest.h"
#include "application/loading/QxLoadThread.h"
#include "application/loading/QxLoadWorker.h"
#include "application/loading/QxLocalFileAccessor.h"
#include "application/loading/QxResourceAccessHolder.h"
#include "application/loading/QxResourceAccessRegistry.h"
#include "archive/QxArchiveNode.h"
#include "archivemanager/QxArchiveManager.h"
#include "archivemanager/QxArchiveManagerHost.h"
#include "bytearrays/QxByteArray.h"
#include "camera/QxCamera2.h"
#include "classes/QxClassTree.h"
#include "classes/QxObject.h"
#include "layers/QxLayerRegistry.h"
#include "scene/QxSpatialTagMap.h"
#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The viewer's side of the archive manager: counts the redraw requests.
class TestHost : public QxArchiveManagerHost
{
public:
    QxCamera2* getCamera() override { return &mCamera; }
    // A call with true and one with false are counted apart: the queue test expects the first when
    // work arrives in an empty queue and the second when a request was completed.
    void requestRedraw(bool redraw) override { (redraw ? mRedraws : mChangedOnly)++; }
    QxLoadQueue* getLoadQueue() override { return &mQueue; }

    QxCamera2 mCamera{true};
    QxLoadQueue mQueue;
    // Atomic because addLoadedObject asks for a redraw on whichever thread calls it, which is the
    // load thread in the threaded test.
    std::atomic<int> mRedraws{0};
    std::atomic<int> mChangedOnly{0};
};

// Local-file accessors that count what they are asked, per registry.
struct ReadCounts
{
    std::atomic<int> mRanged{0};
    std::atomic<int> mWhole{0};
};

// Counts each call and then leaves the reading to the base class, so the manager sees ordinary
// file access while the test learns whether it asked for a range or for the whole file.
class CountingAccessor : public QxLocalFileAccessor
{
public:
    explicit CountingAccessor(ReadCounts& counts) : mCounts(counts) {}
    int load(const std::string& path, QxDataBuffer& buffer) override
    {
        ++mCounts.mWhole;
        return QxLocalFileAccessor::load(path, buffer);
    }
    int load(const std::string& path, int offset, int length, QxDataBuffer& buffer) override
    {
        ++mCounts.mRanged;
        return QxLocalFileAccessor::load(path, offset, length, buffer);
    }

private:
    // Belongs to the registry that made the accessor, so one total covers all the accessors of
    // that registry.
    ReadCounts& mCounts;
};

// Swaps in the counting accessor for local files; every other kind still comes from the base
// class.
class CountingRegistry : public QxResourceAccessRegistry
{
public:
    ReadCounts mCounts;

protected:
    QxIResourceAccessor* createAccessor(int kind) override
    {
        return kind == eLocalFile ? new CountingAccessor(mCounts) : QxResourceAccessRegistry::createAccessor(kind);
    }
};

// Byte i is (i * 7 + seed) modulo 256, so seed 5 gives 5, 12, 19 and so on. The same size and seed
// give the same content again, which lets a test build the expected array afresh instead of
// keeping the original.
QxRefPtr<QxByteArray> byteArray(size_t size, unsigned seed)
{
    auto* bytes = new unsigned char[size];
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>((i * 7 + seed) & 0xFF);
    return new QxByteArray(static_cast<int32_t>(size), 1, bytes, true);
}

// Null or an object of another class gives a marker text instead of a crash, so a comparison with
// a real array's content or size fails with a readable message. The class name must match exactly;
// a derived class would not pass.
std::string bytesOf(const QxObject* object)
{
    auto* array =
        object && object->getType()->mName == "QxByteArray" ? static_cast<const QxByteArray*>(object) : nullptr;
    if (!array)
        return "<not a byte array>";
    return std::string(reinterpret_cast<const char*>(array->getData()), static_cast<size_t>(array->getSize()));
}

// The host is declared before the manager because the manager is constructed with its address and
// must be destroyed first.
class ArchiveManagerTest : public testing::Test
{
protected:
    ArchiveManagerTest() : mManager(nullptr, &mHost, 2)
    {
        // The process id and the test's name keep test programs running side by side out of each
        // other's files.
        mDir = std::filesystem::temp_directory_path() /
               ("qxmanager-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(mDir);
    }
    ~ArchiveManagerTest() override
    {
        // A test may have installed a registry that is local to its body and gone by now, so the
        // manager is detached from it before its own destruction begins.
        mManager.getResourceAccess()->setRegistry(nullptr);
        std::filesystem::remove_all(mDir);
    }

    std::string path(const std::string& name) const { return (mDir / name).string(); }

    std::string writeFile(const std::string& name, const std::string& bytes) const
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete on disk before its path is handed to a loader.
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }

    // The binary archive of a byte array of `size` bytes.
    std::string archiveOf(size_t size, unsigned seed)
    {
        std::ostringstream out;
        EXPECT_TRUE(mManager.serialize(byteArray(size, seed).get(), out, "bin"));
        return out.str();
    }

    TestHost mHost;
    QxArchiveManager mManager;
    std::filesystem::path mDir;
};

} // namespace

// The number of ranged reads shows how the load proceeds: the range doubles from 32 KiB until the
// archive parses, the data proves wrong or the file ends. A 150 KiB payload does not fit in 32, 64
// or 128 KiB, so it takes a fourth read of 256 KiB.
TEST_F(ArchiveManagerTest, ProgressiveLoadReadsGrowingRangesUntilTheArchiveParses)
{
    const std::string large = archiveOf(50 * 1024, 2);
    std::string badMagic = large;
    // Turns the 4 of the marker text into a 5 and leaves the length and all other bytes alone. The
    // archive is larger than the first range, so a single read proves that the load stopped
    // because of the content and not at the end of the file.
    badMagic[badMagic.find("QSG4") + 3] = '5';
    struct Case
    {
        const char* what;
        std::string file;
        std::string bytes;
        const char* format;
        bool loads;
        // Size of the array inside the archive, not of the file; it is compared just for the cases
        // that load.
        size_t expectedPayload;
        // Zero means the file was not read by ranges at all.
        int expectedRangedReads;
    };
    const Case cases[] = {
        {"small archive: one range", "small.bin", archiveOf(10 * 1024, 1), "bin", true, 10 * 1024, 1},
        {"50 KiB archive: 32 then 64 KiB", "large.bin", large, "bin", true, 50 * 1024, 2},
        {"150 KiB archive: 32, 64, 128 and 256 KiB", "larger.bin", archiveOf(150 * 1024, 3), "bin", true,
         150 * 1024, 4},
        {"wrong data stops at once", "corrupt.bin", badMagic, "bin", false, 0, 1},
        {"truncated archive stops at the end of the file", "cut.bin", large.substr(0, 40 * 1024), "bin", false, 0,
         2},
        {"other extensions are read whole", "archive.qsg", large, "bin", true, 50 * 1024, 0},
        {"XML is read whole", "xml.bin", "", "xml", false, 0, 0},
    };
    CountingRegistry registry;
    mManager.getResourceAccess()->setRegistry(&registry);
    for (const Case& c : cases) {
        // One registry serves all the cases, so the count starts again for each of them.
        registry.mCounts.mRanged = 0;
        QxRefPtr<QxObject> object = mManager.loadFile(writeFile(c.file, c.bytes), c.format);
        EXPECT_EQ(bool(object), c.loads) << c.what;
        if (c.loads) {
            EXPECT_EQ(bytesOf(object.get()).size(), c.expectedPayload) << c.what;
        }
        EXPECT_EQ(registry.mCounts.mRanged.load(), c.expectedRangedReads) << c.what;
    }
    registry.mCounts.mRanged = 0;
    // A file that cannot be opened costs one ranged attempt; the failure must not lead to a larger
    // range being tried.
    EXPECT_FALSE(mManager.loadFile(path("missing.bin"), "bin"));
    EXPECT_EQ(registry.mCounts.mRanged.load(), 1);
    EXPECT_FALSE(mManager.loadFile(path("missing.qsg"), "bin"));
}

// Map archives come from servers that honour byte ranges and from servers that ignore them: the growing
// ranges of a progressive load are read from either.
TEST_F(ArchiveManagerTest, ProgressiveLoadOverHttpWithAndWithoutRangeSupport)
{
    writeFile("larger.bin", archiveOf(150 * 1024, 3));
    LocalHttpServer server(mDir.string());
    // Both addresses lead to the same file; the second makes the server ignore the requested
    // range.
    for (const char* prefix : {"", "norange/"}) {
        QxRefPtr<QxObject> object = mManager.loadFile(server.url(std::string(prefix) + "larger.bin"), "bin");
        // The content is compared, not just the size, so a block placed at the wrong offset would
        // show as well.
        EXPECT_EQ(bytesOf(object.get()), bytesOf(byteArray(150 * 1024, 3).get())) << prefix;
    }
}

// Each format must return the same bytes after a save and a load. Saving and serializing report
// failure through their result, which the second half checks with an unreachable folder, an object
// of the bare base class and null.
TEST_F(ArchiveManagerTest, SavesAndLoadsInBothFormats)
{
    for (const char* format : {"bin", "xml"}) {
        QxRefPtr<QxByteArray> array = byteArray(300, 5);
        const std::string file = path(std::string("saved.") + format);
        ASSERT_TRUE(mManager.saveFile(array.get(), file, format)) << format;
        QxRefPtr<QxObject> loaded = mManager.loadFile(file, format);
        EXPECT_EQ(bytesOf(loaded.get()), bytesOf(array.get())) << format;
    }
    // Failures are reported, not written as success.
    EXPECT_FALSE(mManager.saveFile(byteArray(4, 0).get(), path("no/such/dir/a.bin"), "bin"));
    // A failed save must not leave the missing parent folders behind.
    EXPECT_FALSE(std::filesystem::exists(path("no")));
    QxRefPtr<QxObject> unarchivable(new QxObject());
    std::ostringstream out;
    EXPECT_FALSE(mManager.serialize(unarchivable.get(), out, "bin"));
    EXPECT_FALSE(mManager.serialize(nullptr, out, "xml"));
}

namespace {

// A finished request waiting for the main thread. Its camera re-rating may move its priority.
class LoadedRequest : public QxLoadRequest
{
public:
    LoadedRequest(std::vector<std::string>& completed, std::string name, float priority, float reratedPriority)
        : mCompleted(completed), mName(std::move(name)), mPriority(priority), mReratedPriority(reratedPriority)
    {}
    void run() override {}
    int getKind() const override { return ePagedChild; }
    float getPriority() const override { return mPriority; }
    // Replaces the priority with a value fixed by the test, so the order after re-rating is known
    // in advance, and keeps the camera to show which one the manager passed.
    void updatePriority(QxCamera2* camera) override
    {
        mCamera = camera;
        mPriority = mReratedPriority;
    }
    // The name is recorded before the callback runs, so work queued by the callback comes later in
    // the list.
    void complete() override
    {
        mCompleted.push_back(mName);
        if (mOnComplete)
            mOnComplete();
    }

    // Refers to the test's own list, which must outlive the requests.
    std::vector<std::string>& mCompleted;
    std::string mName;
    float mPriority;
    float mReratedPriority;
    QxCamera2* mCamera = nullptr;
    std::function<void()> mOnComplete;
};

} // namespace

// Follows five queued requests through re-rating, cancellation and completion. By their first
// priorities "low" (3.0) would lead the three that are not cancelled; re-rated they stand at 0.5,
// 2.0 and 1.0, so "moved closer" has to come first.
TEST_F(ArchiveManagerTest, LoadedQueueCompletesOneRequestPerCallMostUrgentFirst)
{
    std::vector<std::string> completed;
    QxRefPtr<LoadedRequest> requests[] = {
        new LoadedRequest(completed, "cancelled A", 9.0f, 9.0f),
        new LoadedRequest(completed, "low", 3.0f, 0.5f),
        // Re-rated for the current camera from last to first.
        new LoadedRequest(completed, "moved closer", 0.1f, 2.0f),
        new LoadedRequest(completed, "cancelled B", 5.0f, 5.0f),
        new LoadedRequest(completed, "middle", 1.0f, 1.0f),
    };
    for (auto& request : requests)
        mManager.addLoadedObject(request);
    requests[0]->cancel(false);
    requests[3]->cancel(false);
    // Only the request that found the queue empty asked for a frame.
    EXPECT_EQ(mHost.mRedraws.load(), 1);
    // Cancelled requests stay in the queue and are counted until the next processing call removes
    // them.
    EXPECT_EQ(mManager.getLoadedQueueSize(), 5u);

    // A completion may queue new work: the manager's lock is not held while it runs.
    requests[2]->mOnComplete = [&] { mManager.addLoadedObject(new LoadedRequest(completed, "follow-up", 0, 0)); };
    mManager.processLoadedQueue();
    EXPECT_EQ(completed, (std::vector<std::string>{"moved closer"}));
    // Of five requests two were cancelled and one completed, which leaves two, and the completion
    // added the follow-up: three.
    EXPECT_EQ(mManager.getLoadedQueueSize(), 3u);
    EXPECT_EQ(requests[1]->mCamera, &mHost.mCamera);
    // The follow-up arrived while two requests were still waiting, so it asked for no frame of its
    // own.
    EXPECT_EQ(mHost.mRedraws.load(), 1);
    EXPECT_EQ(mHost.mChangedOnly.load(), 1);
    // The queue dropped its references to the cancelled requests.
    EXPECT_EQ(requests[0]->getRefCount(), 1);
    EXPECT_EQ(requests[3]->getRefCount(), 1);

    // The first three calls complete "middle" (1.0), "low" (0.5) and "follow-up" (0); the fourth
    // finds the queue empty and must do nothing.
    mManager.processLoadedQueue();
    mManager.processLoadedQueue();
    mManager.processLoadedQueue();
    mManager.processLoadedQueue();
    EXPECT_EQ(completed, (std::vector<std::string>{"moved closer", "middle", "low", "follow-up"}));
    // One request for each of the four completions; the call on the empty queue adds none.
    EXPECT_EQ(mHost.mChangedOnly.load(), 4);
    EXPECT_EQ(mManager.getLoadedQueueSize(), 0u);

    // Emptied, the queue asks for a frame again on the next arrival; clearing cancels what waits.
    QxRefPtr<LoadedRequest> waiting(new LoadedRequest(completed, "waiting", 0, 0));
    mManager.addLoadedObject(waiting);
    EXPECT_EQ(mHost.mRedraws.load(), 2);
    mManager.clearLoadedQueue();
    EXPECT_TRUE(waiting->isCancelled());
    EXPECT_EQ(mManager.getLoadedQueueSize(), 0u);
}

namespace {

// Loads an archive on a load thread and hands the result back through the manager's loaded queue.
class ArchiveLoadRequest : public QxLoadRequest
{
public:
    ArchiveLoadRequest(QxArchiveManager& manager, std::string path) : mManager(manager), mPath(std::move(path)) {}
    void run() override
    {
        mLoaded = mManager.loadFile(mPath, "bin");
        // Comes after the result is stored, because the main thread may complete the request as
        // soon as it is queued.
        mManager.addLoadedObject(this);
    }
    // Runs on the main thread from processLoadedQueue. The separate member lets the test tell a
    // result that was handed back from one that was merely loaded.
    void complete() override { mCompleted = mLoaded; }
    int getKind() const override { return ePagedChild; }

    QxArchiveManager& mManager;
    std::string mPath;
    QxRefPtr<QxObject> mLoaded;
    QxRefPtr<QxObject> mCompleted;
};

} // namespace

// Sends one good and one missing file through a real load thread while the test plays the main
// thread's frame loop.
TEST_F(ArchiveManagerTest, LoadThreadsHandLoadedArchivesBackToTheMainThread)
{
    const std::string file = writeFile("threaded.bin", archiveOf(40 * 1024, 9));
    QxLoadThread thread(&mHost.mQueue,
                        std::make_unique<QxLoadWorker>(&mHost.mQueue, std::vector<int>{}, std::vector<int>{}));
    // Done before the start, since the thread calls loadFile as soon as it takes its first
    // request.
    mManager.prepareThreadResources(&thread);
    ASSERT_EQ(thread.start(), 0);
    QxRefPtr<ArchiveLoadRequest> requests[] = {new ArchiveLoadRequest(mManager, file),
                                               new ArchiveLoadRequest(mManager, path("missing.bin"))};
    for (auto& request : requests)
        EXPECT_TRUE(mManager.addToLoadQueue(request));

    // The failed request leaves its result null, so its end cannot be read from the request
    // itself; the loop instead waits until both queues are empty and the worker is idle. The bound
    // of 10000 passes, each sleeping at least 1 ms, gives a stuck load about ten seconds before
    // the checks below fail.
    for (int frame = 0; frame < 10000 && (!requests[0]->mCompleted || mManager.getLoadedQueueSize() > 0 ||
                                          mHost.mQueue.size() > 0 || thread.getWorker()->isBusy());
         ++frame) {
        mManager.processLoadedQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(bytesOf(requests[0]->mCompleted.get()), bytesOf(byteArray(40 * 1024, 9).get()));
    EXPECT_FALSE(requests[1]->mCompleted);
    // One or two, depending on whether the first request was still waiting when the second
    // arrived.
    EXPECT_GE(mHost.mRedraws.load(), 1);

    // The flag is set before the wake-up, so a thread sleeping on the queue finds it when it
    // wakes. The join has to come before the thread object and the queue go out of scope.
    thread.setStopRequested(true);
    mHost.mQueue.wake();
    thread.join();
}

TEST_F(ArchiveManagerTest, StartUpRegistrations)
{
    struct Case
    {
        const char* className;
        bool hasCreator;
    };
    // The names without a creator are classes that serve as parents, and one name with a trailing
    // space, which shows that names are matched exactly.
    const Case cases[] = {
        {"QxByteArray", true},      {"QxFormatedArray", true},   {"QxBoundingSphere", true},
        {"QxNode", true},           {"QxVisual", true},          {"QxStateSet", true},
        {"QxAlphaState", true},     {"QxKeyframe", true},        {"QxStackedScale", true},
        {"QxSpatialLayout", false}, {"QxStackedElement", false}, {"QxKeyframeContainer", false},
        {"QxSwitch", true},         {"QxByteArray ", false},
    };
    for (const Case& c : cases) {
        QxRefPtr<QxObject> object(mManager.getObjectCreators().create(c.className));
        EXPECT_EQ(bool(object), c.hasCreator) << c.className;
        if (object) {
            EXPECT_EQ(object->getType()->mName, c.className);
        }
    }
    for (const char* filter : {"null", "zlib", "encryption"})
        EXPECT_NE(mManager.getFilter(filter), nullptr) << filter;
    EXPECT_EQ(mManager.getFilter("gzip"), nullptr);
    EXPECT_EQ(mManager.getValueTypeIds().getId("String"), 1u);
    EXPECT_EQ(mManager.getValueTypeIds().getId("Color"), 9u);
    // Version 0 is none of the numbered versions, yet the registry must still answer with a node.
    EXPECT_TRUE(mManager.getClassRegistry().create("QxByteArray", "data", 0));

    // The manager's own accessors serve the constructing thread until the registry is released.
    EXPECT_NE(mManager.getResourceAccess()->getAccessor(QxResourceAccessRegistry::eLocalFile), nullptr);
    mManager.releaseResourceAccessRegistry();
    EXPECT_EQ(mManager.getResourceAccess()->getAccessor(QxResourceAccessRegistry::eLocalFile), nullptr);
    // The archive can still be written, as serializing to a stream and the test's own file output
    // need no accessor; the load fails although the file exists. The same file loads once the
    // registry is created again.
    EXPECT_FALSE(mManager.loadFile(writeFile("a.bin", archiveOf(10, 0)), "bin"));
    mManager.createResourceAccessRegistry();
    EXPECT_TRUE(mManager.loadFile(path("a.bin"), "bin"));
}

// A class name read from an archive must give an object of that very class: a creator registered under
// one name that makes another class would have the wrong serializer fill it.
TEST_F(ArchiveManagerTest, EveryRegisteredNameCreatesAnObjectOfItsClass)
{
    int created = 0;
    for (int i = 0; i < QxTypes::mscCount; ++i) {
        const QxClassType* type = QxTypes::msAll[i];
        // Types without a creator, such as those that are parents only, are passed over.
        if (!mManager.getObjectCreators().contains(type->mName))
            continue;
        QxRefPtr<QxObject> object(mManager.getObjectCreators().create(type->mName));
        ASSERT_TRUE(object) << type->mName;
        // Compares the type descriptors themselves, which is stricter than comparing names.
        EXPECT_EQ(object->getType(), type) << type->mName;
        ++created;
    }
    // Keeps the test from passing when most names were skipped because their creators were never
    // registered.
    EXPECT_GE(created, 40);
}

// The level selects the serializer versions; value types, object creators, filters and layer loaders exist
// at every level.
TEST(ArchiveStartUp, RegistrationsFollowTheLevel)
{
    struct Case
    {
        const char* className;
        // The versions registered at levels 0, 1 and 2, as digits.
        const char* versions[3];
    };
    // The digits list the versions found, so "12" means versions 1 and 2. QxStateSet gains one
    // version per level, QxAlphaState appears at level 2, and the animation classes start at level
    // 1.
    const Case cases[] = {
        {"QxByteArray", {"1", "1", "1"}},
        {"QxBoundingBox", {"1", "1", "1"}},
        {"QxTransform", {"1", "12", "12"}},
        {"QxSpatial", {"1", "12", "12"}},
        {"QxNode", {"1", "12", "12"}},
        {"QxVisual", {"1", "12", "12"}},
        {"QxRenderBatch", {"1", "12", "12"}},
        {"QxMaterialState", {"1", "12", "12"}},
        {"QxStateSet", {"1", "12", "123"}},
        {"QxAlphaState", {"", "", "1"}},
        {"QxBlendState", {"1", "1", "1"}},
        {"QxSpatialLayout", {"1", "1", "1"}},
        {"QxQuadtreeLayout", {"1", "1", "1"}},
        {"QxLibraryLayout", {"1", "1", "1"}},
        {"QxTextureDescriptor", {"1", "1", "1"}},
        {"QxOverlayFont", {"1", "1", "1"}},
        {"QxEngineAnimation", {"", "1", "1"}},
        {"QxKeyframeContainer", {"", "1", "1"}},
        {"QxVec4CubicBezier", {"", "1", "1"}},
        {"QxStackedElement", {"", "1", "1"}},
        {"QxStackedScale", {"", "1", "1"}},
        {"QxAnimationStack", {"", "1", "1"}},
    };
    for (int level = 0; level <= 2; ++level) {
        // Declared before the manager, which is given its address and so must be destroyed first.
        QxSpatialTagMap tags;
        QxArchiveManager manager(&tags, nullptr, level);
        for (const Case& c : cases) {
            std::string versions;
            // Goes one past the highest version in the table, so an unexpected version 4 would
            // show up in the digits.
            for (uint32_t version = 1; version <= 4; ++version) {
                QxRefPtr<QxArchiveNode> node = manager.getClassRegistry().create(c.className, "x", version);
                // A node counts just when it reports the very version asked for; getting some node
                // is not enough.
                if (node && node->getVersion() == version)
                    versions += std::to_string(version);
            }
            EXPECT_EQ(versions, c.versions[level]) << c.className << " at level " << level;
        }
        // Creators do not depend on the level: QxAnimationStack has one at level 0 although the
        // table lists no serializer version for it there.
        for (const char* name : {"QxAnimationStack", "QxStackedQuaternion", "QxQuatKeyframe", "QxModel"})
            EXPECT_TRUE(manager.getObjectCreators().contains(name)) << name << " at level " << level;
        for (const char* name : {"QxSpatialLayout", "QxStackedElement", "QxKeyframeContainer"})
            EXPECT_FALSE(manager.getObjectCreators().contains(name)) << name << " serves as a parent only";
        for (const char* filter : {"null", "zlib", "encryption"})
            EXPECT_NE(manager.getFilter(filter), nullptr) << filter << " at level " << level;
        EXPECT_EQ(manager.getValueTypeIds().getId("Matrix4"), 8u);
        QxLayerRegistry* layers = manager.getLayerRegistry();
        ASSERT_NE(layers, nullptr);
        for (const char* loader : {"QxSimpleLayer", "QxGradientLayer", "QxTerrainLayer"})
            EXPECT_TRUE(layers->hasLoader(loader)) << loader << " at level " << level;
        EXPECT_FALSE(layers->hasLoader("QxEmptyLayer"));
        // Registering loaders must not create layers.
        EXPECT_TRUE(layers->getLayers().empty());
    }
}
