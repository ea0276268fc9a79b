/*
 * Holds an element count, element size and usage over a block of bytes, which is either allocated
 * here or handed in by the caller.
 */
#include "Renderer/QxGraphicsBuffer.h"

QxGraphicsBuffer::QxGraphicsBuffer(int nbElements, int elementSize, int usage)
{
    allocate(nbElements, elementSize, usage);
}

QxGraphicsBuffer::QxGraphicsBuffer(int nbElements, int elementSize, int usage, const QxRefPtr<QxDataBuffer>& data)
    : QxGraphicsResource(data), mNbElements(nbElements), mElementSize(elementSize), mUsage(usage)
{}

// Replaces the data with a new block that the data buffer owns; its contents are uninitialised.
// 100 elements of 32 bytes give 3200 bytes, while a count of -1 gives an empty block.
void QxGraphicsBuffer::allocate(int nbElements, int elementSize, int usage)
{
    mNbElements = nbElements;
    mElementSize = elementSize;
    mUsage = usage;
    mKind = eKindMemory;
    // A negative count or size allocates nothing rather than wrapping around.
    const long long size = nbElements > 0 && elementSize > 0 ? (long long)nbElements * elementSize : 0;
    mSize = int(size);
    mData = new QxDataBuffer(new unsigned char[size], unsigned(size), true, false);
}

void QxGraphicsBuffer::assign(int nbElements, int elementSize, int usage, const QxRefPtr<QxDataBuffer>& data)
{
    mNbElements = nbElements;
    mElementSize = elementSize;
    mUsage = usage;
    mKind = eKindMemory;
    // Taken from the count, not from the data, so the caller must pass a block that holds that
    // many bytes.
    mSize = nbElements * elementSize;
    mData = data;
}
