/*
 * Serves loads from cached files and, on a miss, fetches through the remote accessor and stores
 * the result. The load without a range goes through the ranged one, whose key covers path, offset
 * and length, so two ranges of one resource are separate entries. The cache's index decides
 * between hit and miss, and the file mutex is held around each read or write of a cached file.
 */
#include "application/loading/QxCachingAccessor.h"

#include "application/loading/QxDiskCache.h"
#include "application/loading/QxLocalFileAccessor.h"
#include "buffers/QxDataBuffer.h"
#include "threads/QxScopedLock.h"

#include <cstdio>

namespace QxEngine {

QxCachingAccessor::QxCachingAccessor(std::unique_ptr<QxIResourceAccessor> remote, QxLocalFileAccessor* local,
                                     QxDiskCache* cache)
    : mRemote(std::move(remote)), mLocal(local), mCache(cache)
{}

QxCachingAccessor::~QxCachingAccessor() = default;

std::string QxCachingAccessor::makeKey(const std::string& path, int offset, int length)
{
    std::string key = path.rfind("http://", 0) == 0 ? path.substr(7) : path;
    for (char& c : key)
        if (c == '/')
            c = '.';
    return key + "-" + std::to_string(offset) + "-" + std::to_string(length);
}

int QxCachingAccessor::load(const std::string& path, QxDataBuffer& buffer)
{
    return load(path, -1, -1, buffer);
}

int QxCachingAccessor::load(const std::string& path, int offset, int length, QxDataBuffer& buffer)
{
    if (!mCache || !mLocal)
        return mRemote ? mRemote->load(path, offset, length, buffer) : eLoadFailed;
    const std::string key = makeKey(path, offset, length);
    if (mCache->contains(key)) {
        mCache->touch(key);
        QxScopedLock lock(&mCache->getFileMutex());
        // The file holds just the range that was fetched, so reading starts at 0 whatever the
        // offset: bytes 100 to 149 of a resource lie at 0 to 49 of their file.
        const int result = mLocal->load(mCache->getFilePath(key), 0, length, buffer);
        mLocal->close();
        return result;
    }
    if (!mRemote)
        return eLoadFailed;
    const int result = mRemote->load(path, offset, length, buffer);
    if (result != eLoaded)
        return result;
    // Taken after the fetch, so that a slow download does not block users of cached files, and
    // held through add, which may delete the files of evicted entries.
    QxScopedLock lock(&mCache->getFileMutex());
    const std::string file = mCache->getFilePath(key);
    if (FILE* out = std::fopen(file.c_str(), "wb")) {
        const size_t size = buffer.getSize();
        const bool written = size == 0 || std::fwrite(buffer.getData(), 1, size, out) == size;
        // fclose writes out what is still buffered, so its failure can also mean an incomplete
        // file.
        const bool closed = std::fclose(out) == 0;
        // The entry counts the bytes stored, which a whole resource or a short range does not announce.
        if (written && closed && size <= size_t(INT32_MAX))
            mCache->add(key, offset, int32_t(size));
        else
            std::remove(file.c_str());
    }
    return eLoaded;
}

void QxCachingAccessor::cancel()
{
    if (mRemote)
        mRemote->cancel();
}

} // namespace QxEngine
