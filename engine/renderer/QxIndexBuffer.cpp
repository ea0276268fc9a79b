/*
 * On destruction, has the renderer that realised the buffer unbind it.
 */
#include "renderer/QxIndexBuffer.h"

#include "renderer/QxGraphicsObject.h"
#include "renderer/QxRenderer.h"

QxIndexBuffer::~QxIndexBuffer()
{
    if (QxGraphicsObject* realised = mRealised)
        realised->getRenderer()->unbind(this);
}
