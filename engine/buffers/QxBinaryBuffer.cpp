/*
 * Holds a raw byte block and its length in a heap-allocated Storage, which frees the block only if
 * told it owns it.
 */
#include "foundation/QxBinaryBuffer.h"

namespace QxEngine {

struct QxBinaryBuffer::Storage
{
    char* mData;
    unsigned int mLength;
    bool mOwns;

    ~Storage()
    {
        // An owned block must come from new[]; a borrowed one is left to its owner.
        if (mOwns)
            delete[] mData;
        mData = nullptr;
    }
};

QxBinaryBuffer::QxBinaryBuffer(char* data, unsigned int length, bool owns)
    : mStorage(new Storage{data, length, owns})
{}

QxBinaryBuffer::QxBinaryBuffer(const QxBinaryBuffer& other) : QxReferenced(other) {}

QxBinaryBuffer::~QxBinaryBuffer()
{
    delete mStorage;
}

unsigned int QxBinaryBuffer::getLength() const
{
    return mStorage ? mStorage->mLength : 0;
}

char* QxBinaryBuffer::getData() const
{
    return mStorage ? mStorage->mData : nullptr;
}

} // namespace QxEngine
