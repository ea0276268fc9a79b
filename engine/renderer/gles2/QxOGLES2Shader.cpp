/*
 * Compiles one shader at construction and keeps its GL name only if that succeeded, so a name of 0
 * tells the program that there is nothing to attach.
 */
#include "renderer/gles2/QxOGLES2Shader.h"

#include "renderer/gles2/QxOGLES2Functions.h"
#include "renderer/gles2/QxOGLES2Renderer.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Longest driver message kept, in bytes.
constexpr GLint scMaxLogSize = 4096;

QxOGLES2Renderer& backEnd(QxRenderer* renderer)
{
    return *static_cast<QxOGLES2Renderer*>(renderer);
}

} // namespace

QxOGLES2Shader::QxOGLES2Shader(QxRenderer* renderer, const std::string& source, unsigned type, const char* what)
    : QxGraphicsObject(renderer)
{
    if (source.empty())
        return;
    const QxOGLES2Functions& gl = backEnd(renderer).gl();
    mName = gl.glCreateShader(type);
    QxOGLES2Renderer::countCreated(QxOGLES2Renderer::eGLShader, mName);
    if (mName == 0) {
        backEnd(renderer).warn(std::string("The ") + what + " could not be made");
        return;
    }
    const GLchar* text = source.data();
    const GLint length = static_cast<GLint>(source.size());
    // The length is passed, so GL does not look for a terminating zero.
    gl.glShaderSource(mName, 1, &text, &length);
    gl.glCompileShader(mName);
    GLint compiled = GL_FALSE;
    gl.glGetShaderiv(mName, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE)
        return;
    GLint logSize = 0;
    gl.glGetShaderiv(mName, GL_INFO_LOG_LENGTH, &logSize);
    // At least one byte, so that a driver reporting a length of 0 still leaves a valid buffer; a
    // reported 10000 is cut to 4096.
    std::vector<GLchar> log(static_cast<size_t>(std::clamp<GLint>(logSize, 1, scMaxLogSize)), '\0');
    GLsizei written = 0;
    gl.glGetShaderInfoLog(mName, static_cast<GLsizei>(log.size()), &written, log.data());
    backEnd(renderer).warn(std::string("The ") + what +
                           " does not compile: " + std::string(log.data(), strnlen(log.data(), log.size())));
    // The context has just served the compile, hence false. Resetting the name keeps the
    // destructor from deleting it again.
    backEnd(renderer).deleteObject(QxOGLES2Renderer::eGLShader, mName, false);
    mName = 0;
}

QxOGLES2Shader::~QxOGLES2Shader()
{
    backEnd(mRenderer).deleteObject(QxOGLES2Renderer::eGLShader, mName, isContextLost());
}
