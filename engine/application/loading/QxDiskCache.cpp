/*
 * Keeps the index of a directory of cached files and deletes the least recently used when their
 * total size passes a limit. Entries live in a map by name, and a set of age keys (time, sequence,
 * name) mirrors them, so its first key is the next to evict; the two must change together under
 * the index mutex. The constructor replays the stored index through add, and the destructor writes
 * it back.
 */
#include "application/loading/QxDiskCache.h"

#include "application/loading/QxFileAccess.h"
#include "threads/QxScopedLock.h"
#include "xml/QxXmlDocument.h"

#include <cstdio>
#include <ctime>

namespace QxEngine {

namespace {

const char* const mscIndexFile = "cache.desc";

std::string escapeXml(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&apos;";
            break;
        // Line breaks and tabs become character references because an XML parser turns literal
        // ones in an attribute into spaces, and the name read back would no longer match its file.
        case '\n':
            escaped += "&#10;";
            break;
        case '\r':
            escaped += "&#13;";
            break;
        case '\t':
            escaped += "&#9;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

QxDiskCache::QxDiskCache(const std::string& directory) : mDirectory(directory)
{
    readIndex();
}

QxDiskCache::~QxDiskCache()
{
    writeIndex();
}

void QxDiskCache::readIndex()
{
    const std::string text = readTextFile(mDirectory + mscIndexFile);
    if (text.empty())
        return;
    QxXmlDocument document(text);
    if (!document.isValid())
        return;
    int maximum = -1;
    document.getInt("./parameters/@maxCacheSize", maximum, -1);
    // Set before the entries are added, so that add applies the limit to them: a stored index
    // above it is trimmed here, files included.
    mMaximumSize = maximum;
    QxXmlNode entries = document.select("./entry");
    while (entries.hasNext()) {
        entries.next();
        std::string name;
        int start = 0;
        int size = -1;
        entries.getString("@name", name, "");
        entries.getInt("@start", start, 0);
        entries.getInt("@size", size, -1);
        // A name that would leave the directory cannot be one the cache wrote.
        if (name.empty() || name.find('/') != std::string::npos || size < 0 || !fileExists(getFilePath(name)))
            continue;
        add(name, start, size);
    }
}

bool QxDiskCache::writeIndex()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<qxcache version=\"1\">\n";
    {
        // The mutex covers only the building of the text; the file is written after its release,
        // so that other users do not wait for the disk.
        QxScopedLock lock(&mIndexMutex);
        text += "\t<parameters maxCacheSize=\"" + std::to_string(mMaximumSize < 0 ? -1 : mMaximumSize) + "\"/>\n";
        // Times of use are not stored. Entries are written in name order, and that becomes their
        // age order when the index is read again.
        for (const auto& [name, entry] : mEntries)
            text += "\t<entry name=\"" + escapeXml(name) + "\" start=\"" + std::to_string(entry.mStart) +
                    "\" size=\"" + std::to_string(entry.mSize) + "\"/>\n";
    }
    text += "</qxcache>\n";
    return writeTextFile(mDirectory + mscIndexFile, text);
}

bool QxDiskCache::contains(const std::string& name)
{
    QxScopedLock lock(&mIndexMutex);
    return mEntries.count(name) != 0;
}

// The caller holds the index mutex. The old key must be erased before the time and sequence
// change, or it could no longer be found; for a new entry there is none and the erase does
// nothing.
void QxDiskCache::touchLocked(Entry& entry)
{
    mByAge.erase(AgeKey(entry.mTime, entry.mSequence, entry.mName));
    entry.mTime = int64_t(std::time(nullptr));
    entry.mSequence = ++mSequence;
    mByAge.insert(AgeKey(entry.mTime, entry.mSequence, entry.mName));
}

void QxDiskCache::touch(const std::string& name)
{
    QxScopedLock lock(&mIndexMutex);
    auto found = mEntries.find(name);
    if (found != mEntries.end())
        touchLocked(found->second);
}

void QxDiskCache::add(const std::string& name, int32_t start, int32_t size)
{
    QxScopedLock lock(&mIndexMutex);
    auto found = mEntries.find(name);
    if (found != mEntries.end()) {
        touchLocked(found->second);
        return;
    }
    if (size < 0)
        return;
    Entry entry;
    entry.mName = name;
    entry.mStart = start;
    entry.mSize = size;
    Entry& stored = mEntries.emplace(name, entry).first->second;
    touchLocked(stored);
    mTotalSize += size;
    // The limit is tested only when a new name is recorded, so a lowered limit takes effect at the
    // next one.
    if (mMaximumSize < 0 || mTotalSize <= mMaximumSize)
        return;
    // A total equal to the limit is accepted above, but eviction goes on until it is below. With
    // limit 100 and sizes 20, 40 and a new 60, the total of 120 drops to 100, then to 60. An entry
    // larger than the limit is itself removed.
    while (mTotalSize >= mMaximumSize && !mByAge.empty()) {
        // Copied because the erase below destroys the key that holds the string.
        const std::string oldest = std::get<2>(*mByAge.begin());
        mByAge.erase(mByAge.begin());
        std::remove(getFilePath(oldest).c_str());
        auto evicted = mEntries.find(oldest);
        mTotalSize -= evicted->second.mSize;
        mEntries.erase(evicted);
    }
}

int64_t QxDiskCache::getTotalSize()
{
    QxScopedLock lock(&mIndexMutex);
    return mTotalSize;
}

// Returns a copy, so the caller can go through it without the mutex.
std::map<std::string, QxDiskCache::Entry> QxDiskCache::getEntries()
{
    QxScopedLock lock(&mIndexMutex);
    return mEntries;
}

} // namespace QxEngine
