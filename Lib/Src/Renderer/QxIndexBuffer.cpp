/*
 * On destruction, unbinds a realised index buffer from its renderer.
 */
#include "Renderer/QxIndexBuffer.h"

#include "Renderer/QxGraphicsObject.h"
#include "Renderer/QxRenderer.h"

QxIndexBuffer::~QxIndexBuffer()
{
    if (QxGraphicsObject* realised = mRealised)
        realised->getRenderer()->unbind(this);
}
