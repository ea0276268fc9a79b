#pragma once

#include "foundation/QxRefCounted.h"

// How a data buffer's bytes are released: with delete[] when the buffer allocated them (ownsArray), by
// unmapping `size` bytes when they are a file mapping (mapped), not at all when they are borrowed.
// ownsArray wins when both are set.
class QxDataBufferStorage
{
public:
    QxDataBufferStorage(void* data, unsigned size, bool ownsArray, bool mapped)
        : mData(static_cast<unsigned char*>(data)), mSize(size), mOwnsArray(ownsArray), mMapped(mapped)
    {}
    QxDataBufferStorage(const QxDataBufferStorage&) = delete;
    QxDataBufferStorage& operator=(const QxDataBufferStorage&) = delete;
    virtual ~QxDataBufferStorage();

    unsigned char* mData;
    unsigned mSize;
    bool mOwnsArray;
    bool mMapped;
};

// A reference-counted block of bytes. Filled by one thread and handed over whole to another; not
// modified while shared (no mutex).
class QxDataBuffer : public QxRefCounted
{
public:
    QxDataBuffer() = default;
    // Wraps the bytes without copying them; the flags say how they are released (see QxDataBufferStorage).
    QxDataBuffer(void* data, unsigned size, bool ownsArray, bool mapped);
    // Copies nothing: the copy is empty and the bytes stay with the source.
    QxDataBuffer(const QxDataBuffer&);
    QxDataBuffer& operator=(const QxDataBuffer&) { return *this; }
    ~QxDataBuffer() override;

    unsigned getSize() const { return mStorage ? mStorage->mSize : 0; }
    unsigned char* getData() { return mStorage ? mStorage->mData : nullptr; }
    const unsigned char* getData() const { return mStorage ? mStorage->mData : nullptr; }

    // Both release the previous bytes first. copyData keeps an owned copy (size 0 gives an owned, empty
    // record); setData wraps the given bytes with the given flags.
    void copyData(const void* source, unsigned size);
    void setData(void* data, unsigned size, bool ownsArray, bool mapped);

private:
    QxDataBufferStorage* mStorage = nullptr;
};
