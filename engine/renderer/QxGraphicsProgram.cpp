#include "renderer/QxGraphicsProgram.h"

#include "renderer/QxGraphicsObject.h"
#include "renderer/QxRenderer.h"

QxGraphicsProgram::QxGraphicsProgram() = default;

QxGraphicsProgram::~QxGraphicsProgram()
{
    if (QxGraphicsObject* realised = mRealised)
        realised->getRenderer()->unbind(this);
}
