#include "renderer/gles2/QxOGLES2GraphicsProgram.h"

#include "renderer/QxGraphicsProgram.h"
#include "renderer/QxShaderParameters.h"
#include "renderer/QxShaderValue.h"
#include "renderer/gles2/QxOGLES2Functions.h"
#include "renderer/gles2/QxOGLES2RenderState.h"
#include "renderer/gles2/QxOGLES2Renderer.h"
#include "renderer/gles2/QxOGLES2Shader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Longest driver message kept, in bytes.
constexpr GLint scMaxLogSize = 4096;

// Attribute names by semantic code 1 to 9.
const char* const scAttributeNames[] = {nullptr,      "aPosition",  "aNormal", "aTexCoord0", "aTexCoord1",
                                        "aTexCoord2", "aTexCoord3", "aColor",  "aTangent",   "aBitangent"};

QxOGLES2Renderer& backEnd(QxRenderer* renderer)
{
    return *static_cast<QxOGLES2Renderer*>(renderer);
}

} // namespace

QxOGLES2GraphicsProgram::QxOGLES2GraphicsProgram(QxRenderer* renderer, const QxGraphicsProgram* program,
                                                 const QxShaderParameters* parameters)
    : QxGraphicsObject(renderer)
{
    QxOGLES2Renderer& backend = backEnd(renderer);
    const std::string& vertexSource = program->getVertexSource();
    const std::string& fragmentSource = program->getFragmentSource();
    if (vertexSource.size() > mscMaxSourceSize || fragmentSource.size() > mscMaxSourceSize) {
        backend.warn("A program is not built: a shader text is longer than " + std::to_string(mscMaxSourceSize) +
                     " bytes");
        return;
    }
    mVertexShader = std::make_unique<QxOGLES2Shader>(renderer, vertexSource, GL_VERTEX_SHADER, "vertex shader");
    mFragmentShader =
        std::make_unique<QxOGLES2Shader>(renderer, fragmentSource, GL_FRAGMENT_SHADER, "fragment shader");
    if (mVertexShader->getName() == 0 || mFragmentShader->getName() == 0)
        return;

    const QxOGLES2Functions& gl = backend.gl();
    mName = gl.glCreateProgram();
    QxOGLES2Renderer::countCreated(QxOGLES2Renderer::eGLProgram, mName);
    if (mName == 0) {
        backend.warn("A program could not be made");
        return;
    }
    gl.glAttachShader(mName, mVertexShader->getName());
    gl.glAttachShader(mName, mFragmentShader->getName());
    gl.glLinkProgram(mName);
    GLint linked = GL_FALSE;
    gl.glGetProgramiv(mName, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        GLint logSize = 0;
        gl.glGetProgramiv(mName, GL_INFO_LOG_LENGTH, &logSize);
        std::vector<GLchar> log(static_cast<size_t>(std::clamp<GLint>(logSize, 1, scMaxLogSize)), '\0');
        GLsizei written = 0;
        gl.glGetProgramInfoLog(mName, static_cast<GLsizei>(log.size()), &written, log.data());
        backend.warn("A program does not link: " + std::string(log.data(), strnlen(log.data(), log.size())));
        backend.deleteObject(QxOGLES2Renderer::eGLProgram, mName, false);
        mName = 0;
        return;
    }

    for (int semantic = 1; semantic <= 9; ++semantic)
        mAttributeLocations[semantic] = gl.glGetAttribLocation(mName, scAttributeNames[semantic]);
    const int values = parameters ? parameters->getValueCount() : 0;
    mValueLocations.assign(static_cast<size_t>(values), -1);
    for (int i = values - 1; i >= 0; --i)
        if (const std::string& name = parameters->getValueName(i); !name.empty())
            mValueLocations[i] = gl.glGetUniformLocation(mName, name.c_str());
    mUploaded.resize(mValueLocations.size());
    mUploadedVersions.assign(mValueLocations.size(), 0);
    const int samplers = parameters ? parameters->getSamplerCount() : 0;
    mSamplerLocations.assign(static_cast<size_t>(samplers), -1);
    for (int i = samplers - 1; i >= 0; --i)
        if (const std::string& name = parameters->getSamplerName(i); !name.empty())
            mSamplerLocations[i] = gl.glGetUniformLocation(mName, name.c_str());
}

QxOGLES2GraphicsProgram::~QxOGLES2GraphicsProgram()
{
    QxOGLES2Renderer& renderer = backEnd(mRenderer);
    QxOGLES2RenderState& state = renderer.state();
    if (state.mCurrentProgram == this) {
        state.mCurrentProgram = nullptr;
        state.mPassProgramReady = false;
    }
    if (mName != 0 && state.mCurrentProgramName == mName)
        state.mCurrentProgramName = 0;
    renderer.deleteObject(QxOGLES2Renderer::eGLProgram, mName, isContextLost());
    mVertexShader.reset();
    mFragmentShader.reset();
}

void QxOGLES2GraphicsProgram::setContextLost(bool contextLost)
{
    QxGraphicsObject::setContextLost(contextLost);
    if (mVertexShader)
        mVertexShader->setContextLost(contextLost);
    if (mFragmentShader)
        mFragmentShader->setContextLost(contextLost);
}

int QxOGLES2GraphicsProgram::getAttributeLocation(int semantic) const
{
    return semantic >= 0 && semantic < 10 ? mAttributeLocations[semantic] : -1;
}

void QxOGLES2GraphicsProgram::enable(QxRenderer* renderer, const QxGraphicsProgram*,
                                     const QxShaderParameters* parameters)
{
    if (mName == 0)
        return;
    QxOGLES2Renderer& backend = backEnd(renderer);
    const QxOGLES2Functions& gl = backend.gl();
    QxOGLES2RenderState& state = backend.state();
    if (state.mCurrentProgramName != mName) {
        state.mCurrentProgramName = mName;
        gl.glUseProgram(mName);
        for (int i = static_cast<int>(mSamplerLocations.size()) - 1; i >= 0; --i)
            if (mSamplerLocations[i] != -1)
                gl.glUniform1i(mSamplerLocations[i], i);
    }
    state.mCurrentProgram = this;
    if (!parameters)
        return;
    const int values = std::min(parameters->getValueCount(), static_cast<int>(mValueLocations.size()));
    for (int i = values - 1; i >= 0; --i) {
        if (mValueLocations[i] == -1)
            continue;
        QxShaderValue* value = parameters->getValue(i);
        if (!value || (value == mUploaded[i].get() && value->getVersion() == mUploadedVersions[i]))
            continue;
        mUploaded[i] = value;
        mUploadedVersions[i] = value->getVersion();
        upload(*value, mValueLocations[i]);
    }
}

void QxOGLES2GraphicsProgram::upload(const QxShaderValue& value, int location) const
{
    const QxOGLES2Functions& gl = backEnd(mRenderer).gl();
    const float* floats = value.getFloats();
    switch (value.getKind()) {
    case QxShaderValue::eCT_Int1: {
        int integer = 0;
        std::memcpy(&integer, value.getData(), sizeof integer);
        gl.glUniform1i(location, integer);
        break;
    }
    case QxShaderValue::eCT_Float1:
        gl.glUniform1f(location, floats[0]);
        break;
    case QxShaderValue::eCT_Float2:
        gl.glUniform2fv(location, 1, floats);
        break;
    case QxShaderValue::eCT_Float3:
        gl.glUniform3fv(location, 1, floats);
        break;
    case QxShaderValue::eCT_Float4:
        gl.glUniform4fv(location, 1, floats);
        break;
    case QxShaderValue::eCT_Float2x2:
        gl.glUniformMatrix2fv(location, 1, GL_FALSE, floats);
        break;
    case QxShaderValue::eCT_Float3x3:
        gl.glUniformMatrix3fv(location, 1, GL_FALSE, floats);
        break;
    case QxShaderValue::eCT_Float4x4:
        gl.glUniformMatrix4fv(location, 1, GL_FALSE, floats);
        break;
    default:
        break;
    }
}
