/*
 * Holds a block of bytes behind a storage record that knows how to release them. The buffer
 * replaces the whole record whenever its bytes change, so pointer, size and release flags stay
 * together.
 */
#include "buffers/QxDataBuffer.h"

#include <cstring>
#include <sys/mman.h>

QxDataBufferStorage::~QxDataBufferStorage()
{
    if (mOwnsArray) {
        delete[] mData;
    } else if (mMapped && mData) {
        munmap(mData, mSize);
    }
    mData = nullptr;
}

QxDataBuffer::QxDataBuffer(void* data, unsigned size, bool ownsArray, bool mapped)
    : mStorage(new QxDataBufferStorage(data, size, ownsArray, mapped))
{}

// The storage pointer keeps its null default here, so two buffers never delete the same record.
QxDataBuffer::QxDataBuffer(const QxDataBuffer& other) : QxRefCounted(other) {}

QxDataBuffer::~QxDataBuffer()
{
    delete mStorage;
}

void QxDataBuffer::copyData(const void* source, unsigned size)
{
    // Copy before releasing: the source may lie inside the bytes being replaced.
    auto* bytes = new unsigned char[size];
    // An empty copy may come with a null source, which memcpy must not be given.
    if (size > 0)
        std::memcpy(bytes, source, size);
    delete mStorage;
    mStorage = new QxDataBufferStorage(bytes, size, true, false);
}

void QxDataBuffer::setData(void* data, unsigned size, bool ownsArray, bool mapped)
{
    delete mStorage;
    mStorage = new QxDataBufferStorage(data, size, ownsArray, mapped);
}
