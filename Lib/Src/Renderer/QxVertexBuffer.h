#pragma once

#include "Renderer/QxGraphicsBuffer.h"
#include "Renderer/QxVertexFormat.h"

// Interleaved vertices: one element per vertex, laid out by the buffer's vertex format (element size =
// the format's stride).
class QxVertexBuffer : public QxGraphicsBuffer
{
    QX_DECLARE_CLASS_TYPE(QxVertexBuffer)

public:
    QxVertexBuffer() = default;
    // Allocates nbVertices x stride bytes (contents undefined). A null format gives stride 0.
    QxVertexBuffer(const QxVertexFormat* format, int nbVertices, int usage);
    QxVertexBuffer(const QxVertexFormat* format, int nbVertices, int usage, const QxRefPtr<QxDataBuffer>& data);

    void reallocate(const QxVertexFormat* format, int nbVertices, int usage);
    void assign(const QxVertexFormat* format, int nbVertices, int usage, const QxRefPtr<QxDataBuffer>& data);

    const QxVertexFormat* getFormat() const { return mFormat.get(); }
    int getNbVertices() const { return mNbElements; }

private:
    QxRefPtr<const QxVertexFormat> mFormat;
};
