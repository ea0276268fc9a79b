#include "application/loading/QxLocalFileAccessor.h"

#include "application/loading/QxFileAccess.h"
#include "buffers/QxDataBuffer.h"
#include "threads/QxMutex.h"
#include "threads/QxScopedLock.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr unsigned mscChunkSize = 20480;
constexpr char mscLocalhostPrefix[] = "file://localhost";
} // namespace

struct QxLocalFileAccessor::State
{
    std::string mCurrentPath;
    std::FILE* mFile = nullptr;
    // The buffer of the load in progress; null between loads. Borrowed from the caller for one call.
    QxDataBuffer* mTarget = nullptr;
    unsigned mWritten = 0;
    QxMutex mMutex;
    bool mCancelled = false;

    void closeFile()
    {
        if (mFile)
            std::fclose(mFile);
        mFile = nullptr;
    }

    void makeCurrent(const std::string& path)
    {
        if (path != mCurrentPath) {
            mCurrentPath = path;
            closeFile();
        }
    }

    bool isCancelled()
    {
        QxScopedLock lock(&mMutex);
        return mCancelled;
    }

    // Clears the flag it reports, so one cancel() stops one load.
    bool consumeCancel()
    {
        QxScopedLock lock(&mMutex);
        bool cancelled = mCancelled;
        mCancelled = false;
        return cancelled;
    }

    // Stores a chunk after the bytes written so far. Returns the bytes stored: 0 once the load is cancelled.
    unsigned append(const unsigned char* chunk, unsigned size)
    {
        if (isCancelled() || size == 0)
            return 0;
        if (size > UINT_MAX - mWritten)
            return 0;
        unsigned needed = mWritten + size;
        if (needed > mTarget->getSize()) {
            // Grown geometrically; the load trims the buffer to the bytes read when it ends.
            unsigned capacity =
                std::max(needed, mTarget->getSize() <= UINT_MAX / 2 ? mTarget->getSize() * 2 : UINT_MAX);
            auto* grown = new unsigned char[capacity];
            if (mWritten > 0 && mTarget->getData())
                std::memcpy(grown, mTarget->getData(), mWritten);
            mTarget->setData(grown, capacity, true, false);
        }
        std::memcpy(mTarget->getData() + mWritten, chunk, size);
        mWritten += size;
        return size;
    }

    // The whole file as a shared read-only mapping handed to the buffer; false when it cannot be mapped.
    bool mapWholeFile()
    {
        struct stat info;
        if (fstat(fileno(mFile), &info) != 0 || !S_ISREG(info.st_mode))
            return false;
        // An empty file cannot be mapped; a file beyond 32-bit sizes cannot be held by a data buffer.
        if (info.st_size <= 0 || static_cast<unsigned long long>(info.st_size) > UINT_MAX)
            return false;
        // The open file itself: opening the path again could meet another file by now.
        size_t size = static_cast<size_t>(info.st_size);
        void* mapping = mmap(nullptr, size, PROT_READ, MAP_SHARED, fileno(mFile), 0);
        if (mapping == MAP_FAILED)
            return false;
        mTarget->setData(mapping, static_cast<unsigned>(size), false, true);
        mWritten = static_cast<unsigned>(size);
        return true;
    }

    int readLoop(long long length)
    {
        unsigned char chunk[mscChunkSize];
        long long total = 0;
        while (length < 0 || total < length) {
            size_t ask = mscChunkSize;
            if (length >= 0)
                ask = static_cast<size_t>(std::min<long long>(ask, length - total));
            size_t got = std::fread(chunk, 1, ask, mFile);
            if (append(chunk, static_cast<unsigned>(got)) < got)
                return eLoadFailed;
            total += static_cast<long long>(got);
            if (got < ask)
                return std::ferror(mFile) ? eLoadFailed : eLoaded;
        }
        return eLoaded;
    }

    int loadRange(const std::string& path, int offset, int length, QxDataBuffer& buffer)
    {
        mTarget = &buffer;
        mWritten = 0;
        int result = eLoadFailed;
        if (offset >= -1 && length >= -1) {
            makeCurrent(path);
            result = loadOpenFile(path, offset < 0 ? 0 : offset, length);
        }
        mTarget = nullptr;
        if (consumeCancel())
            return eLoadCancelled;
        return result;
    }

    int loadOpenFile(const std::string& path, long start, int length)
    {
        if (!mFile) {
            const int descriptor = QxEngine::openRegularFile(path);
            if (descriptor < 0)
                return eLoadFailed;
            mFile = fdopen(descriptor, "rb");
            if (!mFile) {
                ::close(descriptor);
                return eLoadFailed;
            }
            // Unbuffered: chunks are read straight into the loop's buffer, and no stale stdio buffer survives
            // between ranged loads of a file that changed on disk.
            std::setvbuf(mFile, nullptr, _IONBF, 0);
        }
        if (std::fseek(mFile, start, SEEK_SET) != 0)
            return eLoadFailed;
        if (length < 0 && start == 0 && mapWholeFile())
            return eLoaded;
        if (length >= 0 && mTarget->getSize() == 0 && !mTarget->getData()) {
            // One block of the range's size, but no larger than what the file still holds: a range asked
            // beyond the end of a small file allocates nothing it cannot fill.
            long long capacity = length;
            struct stat info;
            if (fstat(fileno(mFile), &info) == 0 && S_ISREG(info.st_mode))
                capacity = std::min<long long>(capacity, std::max<long long>(0, info.st_size - start));
            mTarget->setData(new unsigned char[capacity], static_cast<unsigned>(capacity), true, false);
        }
        int result = readLoop(length);
        if (result == eLoaded && mTarget->getSize() != mWritten)
            mTarget->copyData(mTarget->getData(), mWritten);
        return result;
    }
};

QxLocalFileAccessor::QxLocalFileAccessor() : mState(std::make_unique<State>()) {}

QxLocalFileAccessor::~QxLocalFileAccessor()
{
    mState->closeFile();
}

int QxLocalFileAccessor::load(const std::string& path, QxDataBuffer& buffer)
{
    std::string local = path;
    if (local.compare(0, sizeof(mscLocalhostPrefix) - 1, mscLocalhostPrefix) == 0)
        local.erase(0, sizeof(mscLocalhostPrefix) - 1);
    int result = mState->loadRange(local, -1, -1, buffer);
    mState->closeFile();
    return result;
}

int QxLocalFileAccessor::load(const std::string& path, int offset, int length, QxDataBuffer& buffer)
{
    return mState->loadRange(path, offset, length, buffer);
}

bool QxLocalFileAccessor::exists(const std::string& path)
{
    mState->makeCurrent(path);
    const int descriptor = QxEngine::openRegularFile(path);
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    return true;
}

void QxLocalFileAccessor::cancel()
{
    QxScopedLock lock(&mState->mMutex);
    mState->mCancelled = true;
}

void QxLocalFileAccessor::close()
{
    mState->closeFile();
}
