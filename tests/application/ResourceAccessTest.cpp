/*
 * Checks how resources are read from local files and from bytes built into the program, and how
 * each thread comes by accessors of its own. The accessors are first driven directly with whole
 * loads, byte ranges, failures and cancels, judged by the result code and by what the buffer holds
 * afterwards. Path kinds are then checked alone, and last a holder attached to a registry is asked
 * from the main thread, a plain std::thread and two load threads. The local file accessor keeps an
 * open file and a pending cancel between calls, so the order of calls within a test matters.
 */
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include "application/loading/QxFileAccess.h"
#include "application/loading/QxInternalFiles.h"
#include "application/loading/QxInternalResourceAccessor.h"
#include "application/loading/QxLoadQueue.h"
#include "application/loading/QxLoadRequest.h"
#include "application/loading/QxLoadThread.h"
#include "application/loading/QxLoadWorker.h"
#include "application/loading/QxLocalFileAccessor.h"
#include "application/loading/QxResourceAccessHolder.h"
#include "application/loading/QxResourceAccessRegistry.h"
#include "buffers/QxDataBuffer.h"
#include "threads/QxSyncEvent.h"
#include "threads/QxThread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>

namespace {

// The size is passed along, so zero bytes inside the data do not cut the string short.
std::string contents(const QxDataBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.getData()), buffer.getSize());
}

} // namespace

TEST(LocalFileAccessor, ReadsTheRequestedByteRange)
{
    TempDir dir;
    const std::string bytes = countingBytes(120);
    const std::string path = dir.write("range.bin", bytes);
    // 51200 bytes, so the 45000 bytes asked for from offset 1000 end at 46000, still inside the
    // file.
    const std::string large = countingBytes(50 * 1024);
    const std::string largePath = dir.write("large.bin", large);

    struct Case
    {
        const char* what;
        std::string path;
        int offset;
        int length;
        int expectedResult;
        std::string expectedBytes;
    };
    // A length of -1 means up to the end, and -1 for both values means the whole file; the other
    // negative values are refused. A range that runs over the end is cut, not failed: 100 bytes
    // from offset 40 of a 120-byte file give the last 80. One that starts at 500 gives no bytes
    // and still counts as loaded.
    const Case cases[] = {
        {"inside the file", path, 10, 20, QxIResourceAccessor::eLoaded, bytes.substr(10, 20)},
        {"past the end: the bytes there are", path, 40, 100, QxIResourceAccessor::eLoaded, bytes.substr(40)},
        {"to the end", path, 100, -1, QxIResourceAccessor::eLoaded, bytes.substr(100)},
        {"whole file", path, -1, -1, QxIResourceAccessor::eLoaded, bytes},
        {"whole file from 0", path, 0, -1, QxIResourceAccessor::eLoaded, bytes},
        {"empty range", path, 5, 0, QxIResourceAccessor::eLoaded, ""},
        {"beyond the end", path, 500, 10, QxIResourceAccessor::eLoaded, ""},
        {"several chunks", largePath, 1000, 45000, QxIResourceAccessor::eLoaded, large.substr(1000, 45000)},
        {"several chunks to the end", largePath, 7, -1, QxIResourceAccessor::eLoaded, large.substr(7)},
        {"negative offset", path, -2, 10, QxIResourceAccessor::eLoadFailed, ""},
        {"negative length", path, 0, -7, QxIResourceAccessor::eLoadFailed, ""},
        {"missing file", dir.file("missing.bin"), 0, 10, QxIResourceAccessor::eLoadFailed, ""},
    };
    // One accessor goes through all the cases, changing files and carrying on after failures, so a
    // position or an open file wrongly left over from one case would show in the next.
    QxLocalFileAccessor accessor;
    for (const Case& c : cases) {
        QxDataBuffer buffer;
        EXPECT_EQ(accessor.load(c.path, c.offset, c.length, buffer), c.expectedResult) << c.what;
        EXPECT_EQ(contents(buffer), c.expectedBytes) << c.what;
    }

    // A buffer that already holds more bytes than the range gives is left with exactly the bytes read.
    QxDataBuffer reused;
    // The size has to shrink from 1000 to 10: the range asks for 50 bytes from offset 110, and the
    // file ends at 120.
    reused.copyData(large.data(), 1000);
    EXPECT_EQ(accessor.load(path, 110, 50, reused), QxIResourceAccessor::eLoaded);
    EXPECT_EQ(contents(reused), bytes.substr(110));
    // A failed open leaves the buffer as it was.
    EXPECT_EQ(accessor.load(dir.file("missing.bin"), 0, 10, reused), QxIResourceAccessor::eLoadFailed);
    EXPECT_EQ(contents(reused), bytes.substr(110));
}

TEST(LocalFileAccessor, WholeLoadsMapTheFileAndTakeLocalhostUrls)
{
    TempDir dir;
    const std::string bytes = countingBytes(3000);
    const std::string path = dir.write("whole.bin", bytes);
    // POSIX mmap refuses a length of zero, so an empty file is an edge case for a load that maps:
    // it has to end as loaded with no bytes.
    const std::string empty = dir.write("empty.bin", "");
    QxLocalFileAccessor accessor;

    QxDataBuffer buffer;
    EXPECT_EQ(accessor.load(path, buffer), QxIResourceAccessor::eLoaded);
    EXPECT_EQ(contents(buffer), bytes);
    QxDataBuffer viaUrl;
    // The host name runs straight into the path, so the path has to begin with a slash for this to
    // be a valid URL.
    EXPECT_EQ(accessor.load("file://localhost" + path, viaUrl), QxIResourceAccessor::eLoaded);
    EXPECT_EQ(contents(viaUrl), bytes);
    // Only the whole load knows the URL form.
    QxDataBuffer ranged;
    EXPECT_EQ(accessor.load("file://localhost" + path, 0, 10, ranged), QxIResourceAccessor::eLoadFailed);
    QxDataBuffer nothing;
    EXPECT_EQ(accessor.load(empty, nothing), QxIResourceAccessor::eLoaded);
    EXPECT_EQ(nothing.getSize(), 0u);
    EXPECT_EQ(accessor.load(dir.file("missing.bin"), nothing), QxIResourceAccessor::eLoadFailed);

    EXPECT_TRUE(accessor.exists(path));
    EXPECT_FALSE(accessor.exists(dir.file("missing.bin")));
}

TEST(LocalFileAccessor, KeepsTheFileOfRangedLoadsOpenUntilAnotherPathIsNamed)
{
    TempDir dir;
    const std::string bytes = countingBytes(200);
    const std::string path = dir.write("kept.bin", bytes);
    const std::string other = dir.write("other.bin", "x");
    QxLocalFileAccessor accessor;

    QxDataBuffer first;
    // This load opens the file and leaves it open. On POSIX systems a removed file stays readable
    // through an open handle, so once the name is gone the next load can get bytes 100 to 199 only
    // through that handle.
    ASSERT_EQ(accessor.load(path, 0, 100, first), QxIResourceAccessor::eLoaded);
    // The open file still reads after its name is gone.
    std::filesystem::remove(path);
    QxDataBuffer second;
    EXPECT_EQ(accessor.load(path, 100, 100, second), QxIResourceAccessor::eLoaded);
    EXPECT_EQ(contents(second), bytes.substr(100));
    // Naming another path closes it.
    EXPECT_TRUE(accessor.exists(other));
    QxDataBuffer third;
    // The same range that loaded at first now fails: an existence test of another path was enough
    // to give up the handle, and the old path can no longer be opened.
    EXPECT_EQ(accessor.load(path, 0, 100, third), QxIResourceAccessor::eLoadFailed);
}

TEST(LocalFileAccessor, CancelStopsOneLoad)
{
    TempDir dir;
    const std::string path = dir.write("cancel.bin", countingBytes(100));
    QxLocalFileAccessor accessor;
    // No load is running yet, so the request waits for the next one, which uses it up by returning
    // eLoadCancelled. The load after that reads all 100 bytes.
    accessor.cancel();
    QxDataBuffer cancelled;
    EXPECT_EQ(accessor.load(path, 0, 100, cancelled), QxIResourceAccessor::eLoadCancelled);
    QxDataBuffer next;
    EXPECT_EQ(accessor.load(path, 0, 100, next), QxIResourceAccessor::eLoaded);
    EXPECT_EQ(next.getSize(), 100u);
}

namespace internal_files_ns {
// Declared by hand so that the test can compare addresses and lengths with the accessor's answer.
// The names and types must match the definitions linked into the program.
extern const unsigned char sky_vert[];
extern const unsigned int sky_vert_len;
} // namespace internal_files_ns

TEST(InternalResourceAccessor, ServesWholeBuiltInResourcesInPlace)
{
    // Found by their full names only, exactly as written.
    struct Case
    {
        const char* path;
        bool expected;
    };
    const Case cases[] = {
        {"internal://sky.vert", true},
        {"internal://techniques.ogles2.xml", true},
        {"internal://nothing", false},
        {"internal://", false},
        {"internal://Sky.vert", false},
        {"internal://sky.vert ", false},
        {"sky.vert", false},
        {"file://localhost/internal://sky.vert", false},
    };
    QxInternalResourceAccessor accessor;
    for (const Case& c : cases) {
        // The existence test and the load have to agree on every name, including near misses such
        // as a capital letter or a trailing space.
        EXPECT_EQ(accessor.exists(c.path), c.expected) << c.path;
        QxDataBuffer buffer;
        EXPECT_EQ(accessor.load(c.path, buffer),
                  c.expected ? QxIResourceAccessor::eLoaded : QxIResourceAccessor::eLoadFailed)
            << c.path;
        EXPECT_EQ(buffer.getSize() != 0, c.expected) << c.path;
    }

    // The buffer points at the compiled-in bytes: nothing is copied, and releasing the buffer frees nothing.
    QxRefPtr<QxDataBuffer> whole(new QxDataBuffer());
    ASSERT_EQ(accessor.load("internal://sky.vert", -1, -1, *whole), QxIResourceAccessor::eLoaded);
    // Comparing addresses rather than contents is what shows that no copy was made.
    EXPECT_EQ(whole->getData(), internal_files_ns::sky_vert);
    EXPECT_EQ(whole->getSize(), internal_files_ns::sky_vert_len);
    EXPECT_NE(contents(*whole).find("void main()"), std::string::npos);
    // Drops the last reference and so destroys the buffer. If it owned the static array, it would
    // try to free memory that never came from the heap.
    whole = nullptr;

    // Only the whole resource is served; a refused range leaves the buffer as it was.
    QxDataBuffer ranged;
    // The length of 4 leaves out the terminating zero, so the comparison with "kept" is exact.
    ranged.copyData("kept", 4);
    // Each pair differs from -1, -1 in at least one value. Even 0, -1 is refused here, although
    // the local file accessor takes it as the whole file.
    for (auto [offset, length] : {std::pair{0, 10}, {0, -1}, {-1, 10}, {5, 5}}) {
        EXPECT_EQ(accessor.load("internal://sky.vert", offset, length, ranged), QxIResourceAccessor::eLoadFailed)
            << offset << " " << length;
        EXPECT_EQ(contents(ranged), "kept");
    }
    // Unlike the local file accessor, this one does not carry a cancel over to the next load.
    accessor.cancel();
    QxDataBuffer afterCancel;
    EXPECT_EQ(accessor.load("internal://sky.vert", afterCancel), QxIResourceAccessor::eLoaded);
}

TEST(InternalResourceAccessor, HoldsTheEngineResources)
{
    // The engine's shaders, technique files and overlay font, and the Vulkan programs the build compiles.
    std::set<std::string> expected = {"LucidaMono.qxf",
                                      "guiColoredRef.frag",
                                      "guiTexturedRef.frag",
                                      "techniques.ogles2.xml",
                                      "techniques.ogles.xml",
                                      "techniques.ogl.xml",
                                      "techniques.null.xml",
                                      "techniques.vk.xml",
                                      "sceneTextured.vk.vert.spv",
                                      "sceneTextured.vk.frag.spv",
                                      "sky.vk.vert.spv",
                                      "sky.vk.frag.spv"};
    // Nine stems with two shaders each add 18 names to the 12 above, 30 in all. The two Ref
    // shaders are listed by hand because they come without a vertex shader of the same name.
    for (std::string stem : {"gradient", "guiColored", "guiTextured", "quadTextureMatrix", "sceneAutoTextured",
                             "sceneColored", "sceneTextured", "sceneUniformColor", "sky"}) {
        expected.insert(stem + ".vert");
        expected.insert(stem + ".frag");
    }
    unsigned int count = 0;
    const internal_files_ns::File* files = internal_files_ns::getFiles(count);
    std::set<std::string> names;
    for (unsigned int i = 0; i < count; ++i) {
        const std::string name = files[i].mName;
        ASSERT_TRUE(name.starts_with("internal://")) << name;
        // The prefix is 11 characters long. The assertion above has to come first, as substr
        // throws when a name is shorter than that.
        names.insert(name.substr(11));
        EXPECT_GT(files[i].mLength, 0u) << name;
    }
    // The sets must match both ways, so whoever adds a built-in resource or removes one has to
    // change the list above too.
    EXPECT_EQ(names, expected);

    // Loaders reach them through the resource functions.
    QxResourceAccessRegistry registry;
    QxResourceAccessHolder holder;
    holder.setRegistry(&registry);
    for (const std::string& name : expected) {
        QxDataBuffer buffer;
        EXPECT_TRUE(QxEngine::loadResource("internal://" + name, &buffer, &holder, false)) << name;
        EXPECT_TRUE(QxEngine::resourceExists("internal://" + name, &holder, false)) << name;
    }
}

TEST(ResourceAccessRegistry, PathKinds)
{
    struct Case
    {
        const char* path;
        bool secondHttp;
        int expected;
    };
    const Case cases[] = {
        {"http://a/b", false, QxResourceAccessRegistry::eHttp},
        {"http://a/b", true, QxResourceAccessRegistry::eSecondHttp},
        {"HTTP://a/b", false, QxResourceAccessRegistry::eLocalFile},
        {"https://a/b", false, QxResourceAccessRegistry::eHttp},
        {"https://a/b", true, QxResourceAccessRegistry::eSecondHttp},
        {"internal://sky.vert", false, QxResourceAccessRegistry::eInternal},
        {"/var/a.bin", false, QxResourceAccessRegistry::eLocalFile},
        {"", false, QxResourceAccessRegistry::eLocalFile},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QxResourceAccessRegistry::getKindForPath(c.path, c.secondHttp), c.expected) << c.path;
}

namespace {

// Asks the registry for its accessors from a load thread.
class AccessorProbe : public QxLoadRequest
{
public:
    // The kind given here decides which load thread takes the probe. The holder is kept by
    // reference and must outlive the run.
    AccessorProbe(QxResourceAccessHolder& holder, int kind) : mHolder(holder), mKind(kind) {}
    void run() override
    {
        mLocal = mHolder.getAccessor(QxResourceAccessRegistry::eLocalFile);
        mLocalAgain = mHolder.getAccessor(QxResourceAccessRegistry::eLocalFile);
        // Set last, because the waiting test reads both pointers as soon as the event is
        // signalled.
        mDone.set();
    }
    int getKind() const override { return mKind; }

    QxResourceAccessHolder& mHolder;
    int mKind;
    QxIResourceAccessor* mLocal = nullptr;
    QxIResourceAccessor* mLocalAgain = nullptr;
    QxSyncEvent mDone;
};

} // namespace

TEST(ResourceAccessRegistry, GivesEachThreadAccessorsOfItsOwn)
{
    QxResourceAccessHolder holder;
    // Without a registry the holder has nothing to ask and gives null, even for a valid kind.
    EXPECT_EQ(holder.getAccessor(QxResourceAccessRegistry::eLocalFile), nullptr);

    QxResourceAccessRegistry registry;
    holder.setRegistry(&registry);
    // The main thread has no QxThread object to pass, so it registers with null.
    registry.registerThread(nullptr);
    QxIResourceAccessor* mainAccessor = holder.getAccessor(QxResourceAccessRegistry::eLocalFile);
    ASSERT_NE(mainAccessor, nullptr);
    EXPECT_EQ(holder.getAccessor(QxResourceAccessRegistry::eLocalFile), mainAccessor);
    QxIResourceAccessor* internal = holder.getAccessor(QxResourceAccessRegistry::eInternal);
    EXPECT_NE(dynamic_cast<QxInternalResourceAccessor*>(internal), nullptr);
    EXPECT_EQ(holder.getAccessor(QxResourceAccessRegistry::eInternal), internal);
    // Unknown kinds never have one.
    for (int kind : {4, -1})
        EXPECT_EQ(holder.getAccessor(kind), nullptr) << kind;

    // A thread not started through QxThread has accessors of its own too: sharing the main thread's would
    // let two transfers mix their state.
    QxIResourceAccessor* foreign[2] = {};
    // The thread is joined before its results are read, so the array needs no lock. Afterwards the
    // pointers are only compared, never followed, so it does not matter whether the accessors
    // outlive their thread.
    std::thread([&] {
        foreign[0] = holder.getAccessor(QxResourceAccessRegistry::eLocalFile);
        foreign[1] = holder.getAccessor(QxResourceAccessRegistry::eLocalFile);
    }).join();
    EXPECT_NE(foreign[0], nullptr);
    EXPECT_EQ(foreign[0], foreign[1]);
    EXPECT_NE(foreign[0], mainAccessor);

    // One load thread registered before it starts, one never registered: both get their own. Each takes
    // one kind only, so each probe runs on its own thread.
    QxLoadQueue queue;
    const int kinds[] = {QxLoadRequest::eResource, QxLoadRequest::ePagedChild};
    // The two workers get the same kinds in swapped lists, so the probes cannot both land on one
    // thread. If they did, they would rightly report the same accessor and the comparison at the
    // end would fail. Both threads are declared after the queue and are therefore destroyed before
    // it.
    QxLoadThread registered(
        &queue, std::make_unique<QxLoadWorker>(&queue, std::vector<int>{kinds[0]}, std::vector<int>{kinds[1]}));
    QxLoadThread unregistered(
        &queue, std::make_unique<QxLoadWorker>(&queue, std::vector<int>{kinds[1]}, std::vector<int>{kinds[0]}));
    registry.registerThread(&registered);
    ASSERT_EQ(registered.start(), 0);
    ASSERT_EQ(unregistered.start(), 0);
    // These references keep the probes alive for the checks, whatever the queue does with its own
    // once they have run.
    QxRefPtr<AccessorProbe> probes[] = {new AccessorProbe(holder, kinds[0]), new AccessorProbe(holder, kinds[1])};
    for (auto& probe : probes)
        queue.add(probe);
    for (auto& probe : probes) {
        // The pointers are still null until the probe has run, so a failed wait ends the test
        // before they are read.
        ASSERT_TRUE(probe->mDone.wait());
        EXPECT_NE(probe->mLocal, nullptr);
        EXPECT_EQ(probe->mLocal, probe->mLocalAgain);
        EXPECT_NE(probe->mLocal, mainAccessor);
    }
    EXPECT_NE(probes[0]->mLocal, probes[1]->mLocal);
    // The holder was declared before the registry and is destroyed after it, so it is detached
    // here instead of being left with the address of a dead object. It then gives null again, as
    // at the start.
    holder.setRegistry(nullptr);
    EXPECT_EQ(holder.getAccessor(QxResourceAccessRegistry::eLocalFile), nullptr);
}
