#pragma once

#include "classes/QxObject.h"

#include <cstdint>

// A block of equally sized elements: element count, element size in bytes and the bytes, owned (released
// with delete[]) or borrowed. Graphics buffers pass their bytes through archives in one. Counted without a
// mutex: built on one thread and handed over whole.
class QxByteArray : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxByteArray)

public:
    QxByteArray() = default;
    // Stores the values as given; the bytes are not copied.
    QxByteArray(int32_t nbElements, int32_t elementSize, unsigned char* data, bool ownsData);
    QxByteArray(const QxByteArray&) = delete;
    QxByteArray& operator=(const QxByteArray&) = delete;
    ~QxByteArray() override;

    int32_t getNbElements() const { return mNbElements; }
    int32_t getElementSize() const { return mElementSize; }
    // Elements x element size, in 64 bits so that no product of two counts overflows.
    int64_t getSize() const { return int64_t(mNbElements) * mElementSize; }
    unsigned char* getData() { return mData; }
    const unsigned char* getData() const { return mData; }
    bool ownsData() const { return mOwnsData; }

    void setNbElements(int32_t nbElements) { mNbElements = nbElements; }
    void setElementSize(int32_t elementSize) { mElementSize = elementSize; }
    // Releases the current bytes when owned, then keeps the new ones with the given ownership.
    void setData(unsigned char* data, bool ownsData);
    // The bytes stay; whoever took the pointer now releases them.
    void releaseOwnership() { mOwnsData = false; }

private:
    int32_t mNbElements = 0;
    int32_t mElementSize = 0;
    unsigned char* mData = nullptr;
    bool mOwnsData = false;
};
