/*
 * On destruction, unbinds the program from the renderer of its realised object, if it has one.
 */
#include "Renderer/QxGraphicsProgram.h"

#include "Renderer/QxGraphicsObject.h"
#include "Renderer/QxRenderer.h"

QxGraphicsProgram::QxGraphicsProgram() = default;

QxGraphicsProgram::~QxGraphicsProgram()
{
    if (QxGraphicsObject* realised = mRealised)
        realised->getRenderer()->unbind(this);
}
