#pragma once

#include "threads/QxMutex.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>

namespace QxEngine {

// Downloaded resources (or byte ranges of them) kept in a directory: one file per entry, directory + name +
// ".cache", and an index "cache.desc" that lists the entries and the size limit. The index is read when the
// cache is made and written when it is destroyed; in between it lives in memory.
//
// Eviction: recording an entry that brings the total above the limit removes the least recently used
// entries (their files deleted) until the total is below the limit again. Entries read from the index
// start as used in index order.
//
// Threads: contains, add and touch take the index mutex; users hold the file mutex (getFileMutex) while
// they read or write cached files, so a file is never read while being written. Lock order: the file
// mutex before the index mutex.
class QxDiskCache
{
public:
    struct Entry
    {
        std::string mName;
        // Offset of the range in the fetched resource, -1 for none.
        int32_t mStart = -1;
        // Bytes.
        int32_t mSize = -1;
        // Seconds since 1970 of the last use.
        int64_t mTime = -1;
        // Order of use among entries of one second.
        uint64_t mSequence = 0;
    };

    // `directory` is the prefix of every cache file name: nothing is put between it and the names, so it
    // ends with "/". A missing, empty or invalid index gives an empty cache without a limit; index entries
    // whose file is missing, or whose name or size is invalid, are dropped.
    explicit QxDiskCache(const std::string& directory);
    QxDiskCache(const QxDiskCache&) = delete;
    QxDiskCache& operator=(const QxDiskCache&) = delete;
    // Writes the index.
    virtual ~QxDiskCache();

    bool contains(const std::string& name);
    // Records an entry as just used, evicting older ones when the total exceeds the limit. A name already
    // recorded is only touched (its start and size stay). A negative size records nothing: such an entry
    // would shrink the total.
    void add(const std::string& name, int32_t start, int32_t size);
    // Makes a recorded entry the most recently used; nothing for an unknown name.
    void touch(const std::string& name);
    std::string getFilePath(const std::string& name) const { return mDirectory + name + ".cache"; }
    QxMutex& getFileMutex() { return mFileMutex; }

    // Bytes; -1 (or any negative value) for no limit.
    int32_t getMaximumSize() const { return mMaximumSize; }
    void setMaximumSize(int32_t maximum) { mMaximumSize = maximum; }
    int64_t getTotalSize();
    // The recorded entries in name order.
    std::map<std::string, Entry> getEntries();

    // Writes "cache.desc" now (names XML-escaped). False when it cannot be written.
    bool writeIndex();

private:
    using AgeKey = std::tuple<int64_t, uint64_t, std::string>;

    void readIndex();
    void touchLocked(Entry& entry);

    QxMutex mIndexMutex;
    QxMutex mFileMutex;
    std::map<std::string, Entry> mEntries;
    std::set<AgeKey> mByAge;
    int64_t mTotalSize = 0;
    int32_t mMaximumSize = -1;
    uint64_t mSequence = 0;
    std::string mDirectory;
};

} // namespace QxEngine
