/*
 * Passes a batch's geometry to the renderer piece by piece, reading it afresh on each enable.
 */
#include "renderer/gles2/QxOGLES2RenderBatch.h"

#include "renderer/QxGeometry.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderer.h"
#include "renderer/QxVertexBuffer.h"

// The batch is kept as a plain pointer, so it must outlive this object.
QxOGLES2RenderBatch::QxOGLES2RenderBatch(QxRenderer* renderer, const QxRenderBatch* batch)
    : QxGraphicsObject(renderer), mBatch(batch)
{}

void QxOGLES2RenderBatch::enable(QxRenderer* renderer)
{
    const QxGeometry* geometry = mBatch->getGeometry();
    const QxVertexBuffer* vertices = geometry ? geometry->getVertexBuffer() : nullptr;
    // Without vertices the index buffer is not enabled either.
    if (!vertices)
        return;
    renderer->enable(vertices);
    if (const QxVertexFormat* format = vertices->getFormat())
        renderer->enable(format);
    if (const QxIndexBuffer* indices = geometry->getIndexBuffer())
        renderer->enable(indices);
}
