#pragma once

#include "Renderer/QxGraphicsBuffer.h"

// Indices of a geometry; element size 1, 2 or 4 bytes (the engine uses 2).
class QxIndexBuffer : public QxGraphicsBuffer
{
    QX_DECLARE_CLASS_TYPE(QxIndexBuffer)

public:
    QxIndexBuffer() = default;
    QxIndexBuffer(int nbIndices, int indexSize, int usage) : QxGraphicsBuffer(nbIndices, indexSize, usage) {}
    QxIndexBuffer(int nbIndices, int indexSize, int usage, const QxRefPtr<QxDataBuffer>& data)
        : QxGraphicsBuffer(nbIndices, indexSize, usage, data)
    {}

    int getNbIndices() const { return mNbElements; }
};
