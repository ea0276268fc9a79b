/*
 * Keeps a block of elements and frees it only while the ownership flag is set.
 */
#include "bytearrays/QxByteArray.h"

QxByteArray::QxByteArray(int32_t nbElements, int32_t elementSize, unsigned char* data, bool ownsData)
    : mNbElements(nbElements), mElementSize(elementSize), mData(data), mOwnsData(ownsData)
{}

QxByteArray::~QxByteArray()
{
    if (mOwnsData)
        delete[] mData;
}

void QxByteArray::setData(unsigned char* data, bool ownsData)
{
    // Passing the current pointer again changes just the ownership flag.
    if (mOwnsData && data != mData)
        delete[] mData;
    mData = data;
    mOwnsData = ownsData;
}
