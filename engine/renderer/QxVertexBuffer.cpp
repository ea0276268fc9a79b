/*
 * Ties a vertex format to the byte storage of QxGraphicsBuffer: the format's stride becomes the
 * element size, and a change of storage sets both. A buffer that was realised unbinds itself from
 * its renderer when destroyed.
 */
#include "renderer/QxVertexBuffer.h"

#include "renderer/QxGraphicsObject.h"
#include "renderer/QxRenderer.h"

namespace {
int strideOf(const QxVertexFormat* format)
{
    return format ? format->getStride() : 0;
}
} // namespace

QxVertexBuffer::QxVertexBuffer(const QxVertexFormat* format, int nbVertices, int usage)
    : QxGraphicsBuffer(nbVertices, strideOf(format), usage), mFormat(format)
{}

QxVertexBuffer::QxVertexBuffer(const QxVertexFormat* format, int nbVertices, int usage,
                               const QxRefPtr<QxDataBuffer>& data)
    : QxGraphicsBuffer(nbVertices, strideOf(format), usage, data), mFormat(format)
{}

QxVertexBuffer::~QxVertexBuffer()
{
    if (QxGraphicsObject* realised = mRealised)
        realised->getRenderer()->unbind(this);
}

void QxVertexBuffer::reallocate(const QxVertexFormat* format, int nbVertices, int usage)
{
    // The new format is referenced before the old one is released, so passing the current one is safe.
    QxRefPtr<const QxVertexFormat> keep(format);
    // The stride is taken from the argument, as mFormat still names the old format here. A stride
    // of 24 and 100 vertices ask for 2400 bytes.
    allocate(nbVertices, strideOf(format), usage);
    mFormat = keep;
}

void QxVertexBuffer::assign(const QxVertexFormat* format, int nbVertices, int usage,
                            const QxRefPtr<QxDataBuffer>& data)
{
    QxRefPtr<const QxVertexFormat> keep(format);
    QxGraphicsBuffer::assign(nbVertices, strideOf(format), usage, data);
    mFormat = keep;
}
