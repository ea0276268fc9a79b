/*
 * Writes an index with placeholder offsets, appends the elements, then overwrites the index with
 * the real offsets. The calls must come in the order begin(), any number of writes, finish(). A
 * non-negative mHeaderEnd marks a successful begin(), and the later calls refuse to work without
 * it.
 */
#include "layerdata/QxDataLayoutWriter.h"

#include "archivemanager/QxArchiveManager.h"
#include "layerdata/QxDataLayout.h"

#include <limits>
#include <ostream>

QxDataLayoutWriter::QxDataLayoutWriter(QxDataLayout* layout, QxArchiveManager* archiveManager)
    : mLayout(layout), mArchiveManager(archiveManager)
{}

QxDataLayoutWriter::~QxDataLayoutWriter() = default;

bool QxDataLayoutWriter::begin(std::ostream& stream)
{
    mStream = &stream;
    mHeaderEnd = -1;
    if (!mLayout || !mArchiveManager)
        return false;
    // The index may start anywhere in the stream, but recorded offsets are absolute stream
    // positions, not relative to mStart.
    mStart = static_cast<int64_t>(stream.tellp());
    const bool written = mStart >= 0 && mArchiveManager->serialize(mLayout.get(), stream, "bin");
    stream.flush();
    if (!written || !stream.good())
        return false;
    mHeaderEnd = static_cast<int64_t>(stream.tellp());
    return mHeaderEnd >= 0;
}

bool QxDataLayoutWriter::currentOffset(uint32_t& offset) const
{
    const int64_t position = static_cast<int64_t>(mStream->tellp());
    // tellp() gives -1 on a failed stream, which must not be cast into a huge offset.
    if (position < 0 || position > std::numeric_limits<uint32_t>::max())
        return false;
    offset = static_cast<uint32_t>(position);
    return true;
}

bool QxDataLayoutWriter::writeObject(unsigned key, QxObject* object)
{
    if (mHeaderEnd < 0 || !mLayout->hasElementIndex(key))
        return false;
    uint32_t offset = 0;
    if (!currentOffset(offset) || !mArchiveManager->serialize(object, *mStream, "bin") || !mStream->good())
        return false;
    // Recorded only after the write succeeded, so a failed element keeps its earlier offset.
    return mLayout->setElementOffset(key, offset);
}

bool QxDataLayoutWriter::writeBytes(unsigned key, const void* data, size_t length)
{
    if (mHeaderEnd < 0 || !mLayout->hasElementIndex(key) || (!data && length > 0))
        return false;
    uint32_t offset = 0;
    if (!currentOffset(offset))
        return false;
    mStream->write(static_cast<const char*>(data), static_cast<std::streamsize>(length));
    if (!mStream->good())
        return false;
    return mLayout->setElementOffset(key, offset);
}

bool QxDataLayoutWriter::finish()
{
    if (mHeaderEnd < 0)
        return false;
    mStream->seekp(0, std::ios::end);
    uint32_t end = 0;
    if (!mStream->good() || !currentOffset(end))
        return false;
    // With elements 0 and 2 of 4 written at 200 and 260 and the end at 300, the table becomes
    // {200, 260, 260, 300}: element 1 has length 0 and element 2 has 40.
    mLayout->fillEmptyOffsets(end);
    mStream->seekp(mStart);
    const bool written = mArchiveManager->serialize(mLayout.get(), *mStream, "bin");
    mStream->flush();
    // A longer index would have overwritten the first element, and a shorter one would leave stale
    // bytes before it.
    const bool sameSize = written && mStream->good() && static_cast<int64_t>(mStream->tellp()) == mHeaderEnd;
    mStream->seekp(0, std::ios::end);
    return sameSize && mStream->good();
}
