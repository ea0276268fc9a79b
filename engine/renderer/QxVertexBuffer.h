#pragma once

#include "renderer/QxGraphicsBuffer.h"
#include "renderer/QxVertexFormat.h"

class QxGraphicsObject;

// Interleaved vertices: one element per vertex, laid out by the buffer's vertex format (element size =
// the format's stride). A renderer realises it on first use; a change of its bytes after that reaches the
// back end through the renderer's update.
class QxVertexBuffer : public QxGraphicsBuffer
{
    QX_DECLARE_CLASS_TYPE(QxVertexBuffer)

public:
    QxVertexBuffer() = default;
    // Allocates nbVertices x stride bytes (contents undefined). A null format gives stride 0.
    QxVertexBuffer(const QxVertexFormat* format, int nbVertices, int usage);
    QxVertexBuffer(const QxVertexFormat* format, int nbVertices, int usage, const QxRefPtr<QxDataBuffer>& data);
    QxVertexBuffer(const QxVertexBuffer&) = delete;
    QxVertexBuffer& operator=(const QxVertexBuffer&) = delete;
    // Asks the renderer that realised the buffer to release its back-end object.
    ~QxVertexBuffer() override;

    void reallocate(const QxVertexFormat* format, int nbVertices, int usage);
    void assign(const QxVertexFormat* format, int nbVertices, int usage, const QxRefPtr<QxDataBuffer>& data);

    const QxVertexFormat* getFormat() const { return mFormat.get(); }
    int getNbVertices() const { return mNbElements; }

    // The back-end object of the renderer that realised the buffer; null until then.
    QxGraphicsObject* getRealised() const { return mRealised; }

private:
    friend class QxRenderer;

    mutable QxGraphicsObject* mRealised = nullptr;
    QxRefPtr<const QxVertexFormat> mFormat;
};
