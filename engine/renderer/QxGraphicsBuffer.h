#pragma once

#include "renderer/QxGraphicsResource.h"

#include <cstdint>

// A graphics resource made of equally sized elements (vertices, indices), with a usage hint for the back
// ends.
class QxGraphicsBuffer : public QxEngine::QxGraphicsResource
{
    QX_DECLARE_CLASS_TYPE(QxGraphicsBuffer)

public:
    enum Usage
    {
        // Drawn from the bytes in memory, no buffer object.
        eUsageMemory = 0,
        // Buffer object uploaded once.
        eUsageStatic = 1,
        // Buffer object updated after upload.
        eUsageDynamic = 2
    };

    // Counts are 0 until whoever fills the buffer sets them.
    QxGraphicsBuffer() = default;
    // Allocates nbElements x elementSize bytes (contents undefined) in a data buffer of its own. Counts whose
    // product is negative or does not fit 31 bits allocate nothing and leave the buffer with 0 elements, so
    // that nobody writes the elements it claims into bytes it lacks.
    QxGraphicsBuffer(int nbElements, int elementSize, int usage);
    // Over existing bytes; the size is the data buffer's.
    QxGraphicsBuffer(int nbElements, int elementSize, int usage, const QxRefPtr<QxDataBuffer>& data);

    // As the allocating constructor; the old bytes are released.
    void allocate(int nbElements, int elementSize, int usage);
    // References `data` as this buffer's own storage of nbElements x elementSize bytes, which it must hold.
    void assign(int nbElements, int elementSize, int usage, const QxRefPtr<QxDataBuffer>& data);

    // nbElements x elementSize, or -1 when either is negative or the product exceeds 2^31 - 1.
    static int64_t getByteSize(int64_t nbElements, int64_t elementSize);

    int getNbElements() const { return mNbElements; }
    int getElementSize() const { return mElementSize; }
    int getUsage() const { return mUsage; }

protected:
    int mNbElements = 0;
    int mElementSize = 0;
    int mUsage = eUsageMemory;
};
