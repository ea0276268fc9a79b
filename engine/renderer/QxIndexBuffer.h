#pragma once

#include "renderer/QxGraphicsBuffer.h"

class QxGraphicsObject;

// Indices of a geometry; element size 1, 2 or 4 bytes (the engine's own callers use 2). A renderer
// realises it on first use.
class QxIndexBuffer : public QxGraphicsBuffer
{
    QX_DECLARE_CLASS_TYPE(QxIndexBuffer)

public:
    QxIndexBuffer() = default;
    QxIndexBuffer(int nbIndices, int indexSize, int usage) : QxGraphicsBuffer(nbIndices, indexSize, usage) {}
    QxIndexBuffer(int nbIndices, int indexSize, int usage, const QxRefPtr<QxDataBuffer>& data)
        : QxGraphicsBuffer(nbIndices, indexSize, usage, data)
    {}
    QxIndexBuffer(const QxIndexBuffer&) = delete;
    QxIndexBuffer& operator=(const QxIndexBuffer&) = delete;
    // Asks the renderer that realised the buffer to release its back-end object.
    ~QxIndexBuffer() override;

    int getNbIndices() const { return mNbElements; }

    // The back-end object of the renderer that realised the buffer; null until then.
    QxGraphicsObject* getRealised() const { return mRealised; }

private:
    friend class QxRenderer;

    mutable QxGraphicsObject* mRealised = nullptr;
};
