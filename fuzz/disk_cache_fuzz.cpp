// The disk cache's index (cache.desc) as a previous run left it, or as anything else wrote it into the
// cache folder: the size limit and the entries, checked against the files present, evicted down to the
// limit; then an entry recorded and the index written back. What is written must read back as the same
// entries and limit.
#include "FuzzCheck.h"
#include "FuzzScratchFolder.h"

#include "application/loading/QxDiskCache.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

// The entries' files the cache may find (the seeds name them); eviction deletes some, so they are made
// again for every input.
const char* const mscFiles[] = {"a", "b", "c", "0123456789abcdef", "tile_12_7", "added"};

using Recorded = std::map<std::string, std::pair<int32_t, int32_t>>;

Recorded recorded(QxEngine::QxDiskCache& cache)
{
    Recorded entries;
    for (const auto& [name, entry] : cache.getEntries())
        entries[name] = {entry.mStart, entry.mSize};
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzScratchFolder& scratch = FuzzScratchFolder::get();
    const std::string folder = scratch.getPath() + "/cache/";
    std::filesystem::create_directories(folder);
    for (const char* name : mscFiles)
        scratch.write(std::string("cache/") + name + ".cache", reinterpret_cast<const uint8_t*>(name), 1);
    scratch.write("cache/cache.desc", data, size);

    Recorded written;
    int32_t limit;
    {
        QxEngine::QxDiskCache cache(folder);
        cache.contains("a");
        cache.touch("b");
        cache.add("added", 0, 1000);
        written = recorded(cache);
        limit = cache.getMaximumSize() < 0 ? -1 : cache.getMaximumSize();
        FUZZ_CHECK(limit < 0 || cache.getTotalSize() <= limit);
    }
    QxEngine::QxDiskCache reread(folder);
    FUZZ_CHECK(recorded(reread) == written);
    FUZZ_CHECK(reread.getMaximumSize() == limit);
    return 0;
}
