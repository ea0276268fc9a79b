#include "support/LargestAllocation.h"
#include "support/TempDir.h"

#include "application/loading/QxCachingAccessor.h"
#include "application/loading/QxDiskCache.h"
#include "application/loading/QxFileAccess.h"
#include "application/loading/QxLocalFileAccessor.h"
#include "buffers/QxDataBuffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using QxEngine::fileExists;
using QxEngine::QxCachingAccessor;
using QxEngine::QxDiskCache;
using QxEngine::readTextFile;
using QxEngine::writeTextFile;

namespace {

std::vector<std::string> names(QxDiskCache& cache)
{
    std::vector<std::string> result;
    for (const auto& [name, entry] : cache.getEntries())
        result.push_back(name);
    return result;
}

// Stores an entry as the caching accessor does: the file first, then the record.
void store(QxDiskCache& cache, const std::string& name, int32_t size)
{
    ASSERT_TRUE(writeTextFile(cache.getFilePath(name), std::string(size_t(size), 'x')));
    cache.add(name, 0, size);
}

} // namespace

TEST(DiskCache, TheIndexRoundTripsOddNamesAndDropsEntriesItCannotUse)
{
    TempDir dir;
    const std::string prefix = dir.file("");
    {
        QxDiskCache cache(prefix);
        EXPECT_EQ(cache.getMaximumSize(), -1);
        EXPECT_EQ(cache.getTotalSize(), 0);
    }
    EXPECT_EQ(readTextFile(prefix + "cache.desc"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                   "<qxcache version=\"1\">\n"
                                                   "\t<parameters maxCacheSize=\"-1\"/>\n"
                                                   "</qxcache>\n");
    {
        QxDiskCache cache(prefix);
        EXPECT_EQ(cache.getMaximumSize(), -1);
        cache.setMaximumSize(5000);
        store(cache, "host.a&b<c>\"d\".png-0-512", 512);
        store(cache, "host.plain.png--1--1", 100);
    }
    // One odd key must not cost the whole index: both entries come back with their ranges.
    {
        QxDiskCache cache(prefix);
        EXPECT_EQ(cache.getMaximumSize(), 5000);
        EXPECT_EQ(names(cache), (std::vector<std::string>{"host.a&b<c>\"d\".png-0-512", "host.plain.png--1--1"}));
        EXPECT_EQ(cache.getEntries().at("host.a&b<c>\"d\".png-0-512").mSize, 512);
        EXPECT_EQ(cache.getTotalSize(), 612);
    }

    // Entries a reader cannot trust: a missing file, a negative size, a name leading out of the directory.
    ASSERT_TRUE(writeTextFile(prefix + "ok.cache", "x"));
    ASSERT_TRUE(writeTextFile(prefix + "whole.cache", "x"));
    ASSERT_TRUE(writeTextFile(prefix + "cache.desc", "<qxcache version=\"1\">"
                                                     "<parameters maxCacheSize=\"900\"/>"
                                                     "<entry name=\"ok\" start=\"4\" size=\"10\"/>"
                                                     "<entry name=\"whole\" size=\"-1\"/>"
                                                     "<entry name=\"gone\" size=\"10\"/>"
                                                     "<entry name=\"../ok\" size=\"10\"/>"
                                                     "<entry size=\"10\"/>"
                                                     "</qxcache>"));
    {
        QxDiskCache cache(prefix);
        EXPECT_EQ(cache.getMaximumSize(), 900);
        EXPECT_EQ(names(cache), std::vector<std::string>{"ok"});
        EXPECT_EQ(cache.getEntries().at("ok").mStart, 4);
        EXPECT_EQ(cache.getTotalSize(), 10);
    }

    // A broken index gives an empty cache without a limit.
    ASSERT_TRUE(writeTextFile(prefix + "cache.desc", "<qxcache><entry name=\"ok\""));
    QxDiskCache cache(prefix);
    EXPECT_EQ(cache.getMaximumSize(), -1);
    EXPECT_TRUE(names(cache).empty());
}

TEST(DiskCache, EvictsTheLeastRecentlyUsedUntilBelowTheLimit)
{
    TempDir dir;
    QxDiskCache cache(dir.file(""));
    cache.setMaximumSize(1000);
    store(cache, "c", 400);
    store(cache, "b", 300);
    store(cache, "a", 200);

    // Recording a known name again only renews it.
    cache.add("b", 7, 999);
    EXPECT_EQ(cache.getEntries().at("b").mStart, 0);
    EXPECT_EQ(cache.getTotalSize(), 900);

    // "b" was renewed, then "c" used again: "a" is now the oldest and goes first, and one eviction is enough.
    cache.touch("c");
    cache.touch("unknown");
    store(cache, "d", 200);
    EXPECT_EQ(names(cache), (std::vector<std::string>{"b", "c", "d"}));
    EXPECT_EQ(cache.getTotalSize(), 900);
    EXPECT_FALSE(fileExists(cache.getFilePath("a")));
    EXPECT_TRUE(fileExists(cache.getFilePath("b")));

    store(cache, "e", 200);
    EXPECT_EQ(names(cache), (std::vector<std::string>{"c", "d", "e"}));
    EXPECT_EQ(cache.getTotalSize(), 800);

    // Eviction goes on while the total is at the limit, not only above it.
    store(cache, "f", 600);
    EXPECT_EQ(names(cache), (std::vector<std::string>{"e", "f"}));
    EXPECT_EQ(cache.getTotalSize(), 800);
}

namespace {

// A remote source that counts its fetches and can be told to fail.
class CountingRemote : public QxIResourceAccessor
{
public:
    explicit CountingRemote(int* fetches) : mFetches(fetches) {}
    int load(const std::string& path, QxDataBuffer& buffer) override { return load(path, -1, -1, buffer); }
    int load(const std::string& path, int offset, int length, QxDataBuffer& buffer) override
    {
        ++*mFetches;
        if (path.find("fail") != std::string::npos)
            return eLoadFailed;
        const std::string bytes = path + "@" + std::to_string(offset) + ":" + std::to_string(length);
        buffer.copyData(bytes.data(), unsigned(bytes.size()));
        return eLoaded;
    }
    bool exists(const std::string&) override { return true; }
    void cancel() override {}

private:
    int* mFetches;
};

class TestCachingAccessor : public QxCachingAccessor
{
public:
    using QxCachingAccessor::QxCachingAccessor;
    bool exists(const std::string&) override { return true; }
};

std::string text(const QxDataBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.getData()), buffer.getSize());
}

} // namespace

TEST(CachingAccessor, KeysNameTheUrlAndItsRange)
{
    struct Case
    {
        std::string path;
        int offset;
        int length;
        std::string expected;
    } cases[] = {
        {"http://a/b/c.png", -1, -1, "a.b.c.png--1--1"},     {"http://a/b/c.png", 0, 512, "a.b.c.png-0-512"},
        {"http://a/b/c.png", 512, 512, "a.b.c.png-512-512"}, {"https://a/b", 0, 1, "https:..a.b-0-1"},
        {"http://a/../../etc", 0, 1, "a.......etc-0-1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QxCachingAccessor::makeKey(c.path, c.offset, c.length), c.expected) << c.path;
}

TEST(CachingAccessor, FetchesOnceAndServesTheStoredCopyAfter)
{
    TempDir dir;
    QxDiskCache cache(dir.file(""));
    QxLocalFileAccessor local;
    int fetches = 0;
    TestCachingAccessor accessor(std::make_unique<CountingRemote>(&fetches), &local, &cache);

    QxDataBuffer first;
    ASSERT_EQ(accessor.load("http://host/tiles/a.bin", 0, 512, first), QxIResourceAccessor::eLoaded);
    QxDataBuffer again;
    ASSERT_EQ(accessor.load("http://host/tiles/a.bin", 0, 512, again), QxIResourceAccessor::eLoaded);
    EXPECT_EQ(fetches, 1);
    EXPECT_EQ(text(again), text(first));

    // Another range and the whole resource are entries of their own.
    QxDataBuffer other;
    ASSERT_EQ(accessor.load("http://host/tiles/a.bin", 512, 512, other), QxIResourceAccessor::eLoaded);
    QxDataBuffer whole;
    ASSERT_EQ(accessor.load("http://host/tiles/a.bin", whole), QxIResourceAccessor::eLoaded);
    EXPECT_EQ(fetches, 3);
    EXPECT_EQ(text(whole), "http://host/tiles/a.bin@-1:-1");
    // The whole resource counts its stored bytes, so the total stays true.
    EXPECT_EQ(cache.getTotalSize(), int64_t(text(first).size() + text(other).size() + text(whole).size()));

    // A failed fetch stores nothing and is tried again next time.
    QxDataBuffer failed;
    EXPECT_EQ(accessor.load("http://host/fail.bin", 0, 10, failed), QxIResourceAccessor::eLoadFailed);
    EXPECT_FALSE(cache.contains("host.fail.bin-0-10"));
    EXPECT_FALSE(fileExists(cache.getFilePath("host.fail.bin-0-10")));
    EXPECT_EQ(accessor.load("http://host/fail.bin", 0, 10, failed), QxIResourceAccessor::eLoadFailed);
    EXPECT_EQ(fetches, 5);

    // Without a cache every load goes to the remote source.
    TestCachingAccessor uncached(std::make_unique<CountingRemote>(&fetches), &local, nullptr);
    QxDataBuffer direct;
    EXPECT_EQ(uncached.load("http://host/tiles/a.bin", 0, 512, direct), QxIResourceAccessor::eLoaded);
    EXPECT_EQ(fetches, 6);
}

TEST(DiskCache, EachIndexEntryCostsTheSameFewAllocationsHoweverManyThereAre)
{
    TempDir dir;
    const std::string prefix = dir.file("");
    constexpr int mscEntries = 50000;
    std::string index = "<qxcache version=\"1\"><parameters maxCacheSize=\"-1\"/>";
    for (int i = 0; i < mscEntries; ++i)
        index += "<entry name=\"e" + std::to_string(i) + "\" start=\"0\" size=\"1\"/>";
    index += "</qxcache>";
    ASSERT_TRUE(writeTextFile(prefix + "cache.desc", index));
    // Only the first and the last entries have their files; the others are read and dropped.
    ASSERT_TRUE(writeTextFile(prefix + "e0.cache", "x"));
    ASSERT_TRUE(writeTextFile(prefix + "e" + std::to_string(mscEntries - 1) + ".cache", "x"));

    const auto start = std::chrono::steady_clock::now();
    size_t allocations = 0;
    std::unique_ptr<QxDiskCache> cache;
    {
        LargestAllocation watch;
        cache = std::make_unique<QxDiskCache>(prefix);
        allocations = watch.count();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(names(*cache), (std::vector<std::string>{"e0", "e" + std::to_string(mscEntries - 1)}));
    // An evaluation context and a compilation for each of an entry's three expressions made about 150
    // blocks an entry (5 to 11 s in a sanitizer build); one context and one compilation of each expression
    // per document leave about 40.
    if (LargestAllocation::isWatching()) {
        EXPECT_LT(allocations / mscEntries, 75u) << allocations;
    }
    EXPECT_LT(seconds, 60.0);
}
