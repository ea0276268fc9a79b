/*
 * Sets up storage for equally sized elements, either allocated here or handed in by the caller.
 * Allocating and assigning both pass their counts through the same size computation, so a product
 * that does not fit ends as zero elements and zero bytes.
 */
#include "renderer/QxGraphicsBuffer.h"

#include <cassert>
#include <limits>

QxGraphicsBuffer::QxGraphicsBuffer(int nbElements, int elementSize, int usage)
{
    allocate(nbElements, elementSize, usage);
}

QxGraphicsBuffer::QxGraphicsBuffer(int nbElements, int elementSize, int usage, const QxRefPtr<QxDataBuffer>& data)
    : QxGraphicsResource(data), mNbElements(nbElements), mElementSize(elementSize), mUsage(usage)
{}

int64_t QxGraphicsBuffer::getByteSize(int64_t nbElements, int64_t elementSize)
{
    if (nbElements < 0 || elementSize < 0)
        return -1;
    // Both factors are below 2^31 in practice; larger ones cannot give a size the fields can hold either.
    if (elementSize != 0 && nbElements > std::numeric_limits<int32_t>::max() / elementSize)
        return -1;
    // The limit was divided rather than the factors multiplied, so the test itself cannot
    // overflow: with 4-byte elements, 536870911 is the largest count accepted, giving 2147483644
    // bytes.
    return nbElements * elementSize;
}

void QxGraphicsBuffer::allocate(int nbElements, int elementSize, int usage)
{
    const int64_t size = getByteSize(nbElements, elementSize);
    mNbElements = size < 0 ? 0 : nbElements;
    mElementSize = elementSize;
    mUsage = usage;
    mKind = eKindMemory;
    mSize = size > 0 ? int(size) : 0;
    mData =
        size >= 0 ? new QxDataBuffer(new unsigned char[size], unsigned(size), true, false) : new QxDataBuffer();
}

void QxGraphicsBuffer::assign(int nbElements, int elementSize, int usage, const QxRefPtr<QxDataBuffer>& data)
{
    const int64_t size = getByteSize(nbElements, elementSize);
    // The caller must supply at least the computed size; null data is acceptable only for zero
    // bytes.
    assert(size >= 0 && (size == 0 || (data && data->getSize() >= size)));
    mNbElements = size < 0 ? 0 : nbElements;
    mElementSize = elementSize;
    mUsage = usage;
    mKind = eKindMemory;
    mSize = size > 0 ? int(size) : 0;
    mData = data;
}
