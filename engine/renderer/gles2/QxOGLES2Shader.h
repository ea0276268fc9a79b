#pragma once

#include "renderer/QxGraphicsObject.h"

#include <string>

// One compiled OpenGL ES 2 shader of a program.
class QxOGLES2Shader : public QxGraphicsObject
{
public:
    // Compiles the text as a shader of the GL type. An empty text makes no shader; a text that does not
    // compile makes none either, and the driver's message is logged under `what` ("vertex shader", ...).
    QxOGLES2Shader(QxRenderer* renderer, const std::string& source, unsigned type, const char* what);
    // Deletes the GL shader unless the context is gone.
    ~QxOGLES2Shader() override;

    // 0 when there is no compiled shader.
    unsigned getName() const { return mName; }

private:
    unsigned mName = 0;
};
