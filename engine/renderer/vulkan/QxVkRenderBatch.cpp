/*
 * Enables what a batch needs through the renderer, in the order program, vertex buffer, vertex
 * format, index buffer, and skips whichever parts the batch lacks.
 */
#include "renderer/vulkan/QxVkRenderBatch.h"

#include "renderer/QxGeometry.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/vulkan/QxVkRenderer.h"
#include "renderstates/QxStateSet.h"

QxVkRenderBatch::QxVkRenderBatch(QxVkRenderer* renderer, const QxRenderBatch* batch)
    : QxVkObject(renderer), mBatch(batch)
{}

void QxVkRenderBatch::enable(QxRenderer* renderer)
{
    if (!mBatch)
        return;
    const QxRenderingTechniqueInstance* technique = mBatch->getTechnique();
    // Only the first pass is looked at. Without a technique, state set or program, the geometry
    // below is still enabled.
    if (const QxStateSet* stateSet = technique ? technique->getPassStateSet(0) : nullptr) {
        // The state set's own program, or its nearest ancestor's.
        if (const QxGraphicsProgram* program = stateSet->getProgram())
            renderer->enable(program, stateSet->getShaderParameters());
    }
    const QxGeometry* geometry = mBatch->getGeometry();
    const QxVertexBuffer* vertices = geometry ? geometry->getVertexBuffer() : nullptr;
    // An index buffer without vertices is not enabled either, although the program may already be.
    if (!vertices)
        return;
    renderer->enable(vertices);
    if (const QxVertexFormat* format = vertices->getFormat())
        renderer->enable(format);
    if (const QxIndexBuffer* indices = geometry->getIndexBuffer())
        renderer->enable(indices);
}

void QxVkRenderBatch::release()
{
    // The batch is passed along with this object, so the renderer is told which pair to release.
    mVkRenderer->releaseObject(mBatch, this);
}
