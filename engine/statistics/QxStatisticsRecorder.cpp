/*
 * Buffers statistics records in memory and writes them as CSV rows to a newly created file.
 * Opening creates the file, allocates the buffer and writes the header; appending copies records
 * until the buffer is full, and flushing or closing turns them into rows. The public operations
 * that touch the file or buffer take the mutex and leave the work to the Locked helpers, which
 * expect it to be held.
 */
#include "statistics/QxStatisticsRecorder.h"

#include "statistics/QxStatisticsRecord.h"
#include "threads/QxScopedLock.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace {

// Floats, integers, timers: writeRow must keep this order, or values land under the wrong names.
void writeHeader(std::FILE* file)
{
    for (int i = 0; i < QxStatisticsRecord::eFloatCounterSize; ++i)
        std::fprintf(file, "%s,", QxStatisticsRecord::getFloatCounterName(i));
    for (int i = 0; i < QxStatisticsRecord::eIntCounterSize; ++i)
        std::fprintf(file, "%s,", QxStatisticsRecord::getIntCounterName(i));
    for (int i = 0; i < QxStatisticsRecord::eTimerCount; ++i)
        std::fprintf(file, "%s,", QxStatisticsRecord::getTimerName(i));
    std::fputc('\n', file);
}

void writeRow(std::FILE* file, const QxStatisticsRecord& record)
{
    for (float value : record.mFloats)
        std::fprintf(file, "\"%3.06f\",", static_cast<double>(value));
    for (int32_t value : record.mInts)
        std::fprintf(file, "\"%d\",", static_cast<int>(value));
    // Totals are in microseconds: 1500000 is written as "1.500000".
    for (uint64_t total : record.mTimerTotal)
        std::fprintf(file, "\"%3.06f\",", static_cast<double>(total) / 1e6);
    std::fputc('\n', file);
}

// Creates the file only when it does not exist: an existing recording (or anything else of that name, such
// as a link planted in its place) is never opened, let alone truncated.
std::FILE* createNew(const std::string& name)
{
    // With O_CREAT, O_EXCL makes an existing name fail with EEXIST, which open takes as a sign to
    // try the next number.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    // The stream takes over the descriptor only when fdopen succeeds.
    if (!file)
        ::close(fd);
    return file;
}

} // namespace

QxStatisticsRecorder::QxStatisticsRecorder(bool closeWhenFull) : mCloseWhenFull(closeWhenFull) {}

QxStatisticsRecorder::~QxStatisticsRecorder()
{
    QxScopedLock lock(&mMutex);
    closeLocked();
}

bool QxStatisticsRecorder::open(const std::string& base, size_t byteSize)
{
    QxScopedLock lock(&mMutex);
    // Cleared first, so each failure below leaves the name empty.
    mFileName.clear();
    closeLocked();
    // Rounds down: 2000 bytes give 2 records, 895 give none. The upper limit below exists because
    // mUsed and mCapacity are ints.
    const size_t capacity = byteSize / mscRecordBytes;
    if (capacity == 0 || capacity > size_t(INT_MAX) || base.empty())
        return false;

    std::FILE* file = nullptr;
    std::string name;
    for (int number = 0; number < mscMaxFileNumber && !file; ++number) {
        name = base + std::to_string(number) + ".iphone.es2.csv";
        file = createNew(name);
        // Only a taken name is worth another number; other errors end the search.
        if (!file && errno != EEXIST)
            return false;
    }
    if (!file)
        return false;
    mRecords.reset(new (std::nothrow) QxStatisticsRecord[capacity]());
    if (!mRecords) {
        // Removes the file just created, so its number is free again.
        std::fclose(file);
        ::unlink(name.c_str());
        return false;
    }
    mFile = file;
    mCapacity = static_cast<int>(capacity);
    writeHeader(mFile);
    mOpen = true;
    mFileName = name;
    return true;
}

bool QxStatisticsRecorder::append(const QxStatisticsRecord& record)
{
    QxScopedLock lock(&mMutex);
    if (!mOpen)
        return false;
    // With a capacity of 2, the third call writes two rows and returns true, and a fourth would be
    // stored again.
    if (mUsed == mCapacity) {
        flushLocked();
        return true;
    }
    mRecords[size_t(mUsed)] = record;
    ++mUsed;
    return false;
}

void QxStatisticsRecorder::flush()
{
    QxScopedLock lock(&mMutex);
    flushLocked();
}

bool QxStatisticsRecorder::isOpen() const
{
    QxScopedLock lock(&mMutex);
    return mOpen;
}

std::string QxStatisticsRecorder::getFileName() const
{
    QxScopedLock lock(&mMutex);
    return mFileName;
}

void QxStatisticsRecorder::flushLocked()
{
    if (!mFile)
        return;
    for (int i = 0; i < mUsed; ++i)
        writeRow(mFile, mRecords[size_t(i)]);
    mUsed = 0;
    std::fflush(mFile);
}

void QxStatisticsRecorder::closeLocked()
{
    // Rows must be written before the file is closed and the records are freed. Without an open
    // file this does nothing, so closing twice is harmless.
    flushLocked();
    if (mFile)
        std::fclose(mFile);
    mFile = nullptr;
    mRecords.reset();
    mOpen = false;
    mUsed = 0;
    mCapacity = 0;
}
