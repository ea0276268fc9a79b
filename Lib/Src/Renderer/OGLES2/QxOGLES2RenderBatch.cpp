/*
 * Enables on the renderer what a batch's geometry supplies: the vertex buffer first, then its
 * format and the index buffer where they exist. A batch without geometry or vertices enables
 * nothing.
 */
#include "Renderer/OGLES2/QxOGLES2RenderBatch.h"

#include "Renderer/QxIndexBuffer.h"
#include "Renderer/QxRenderBatch.h"
#include "Renderer/QxRenderer.h"
#include "Renderer/QxVertexBuffer.h"
#include "objects/QxGeometry.h"

QxOGLES2RenderBatch::QxOGLES2RenderBatch(QxRenderer* renderer, const QxRenderBatch* batch)
    : QxGraphicsObject(renderer), mBatch(batch)
{}

void QxOGLES2RenderBatch::enable(QxRenderer* renderer)
{
    const QxGeometry* geometry = mBatch->getGeometry();
    const QxVertexBuffer* vertices = geometry ? geometry->getVertexBuffer() : nullptr;
    if (!vertices)
        return;
    renderer->enable(vertices);
    if (const QxVertexFormat* format = vertices->getFormat())
        renderer->enable(format);
    // No null check on the geometry is needed here, since vertices could only have come from one.
    if (const QxIndexBuffer* indices = geometry->getIndexBuffer())
        renderer->enable(indices);
}
