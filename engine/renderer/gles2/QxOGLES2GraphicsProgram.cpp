/*
 * Turns a pair of shader texts into a GL program and keeps its uniforms up to date with few GL
 * calls. The constructor finds which features the texts mention, compiles and links them, and
 * looks up locations; on failure the GL name stays 0, which enable and variant test for. enable
 * makes the program current and uploads what changed, while variant hands out smaller programs
 * built from the same texts and owned by this one. The render state shared with the renderer
 * records the program in use, so enable and the destructor both have to keep it true.
 */
#include "renderer/gles2/QxOGLES2GraphicsProgram.h"

#include "maths/QxDoubleProduct.h"
#include "renderer/QxGraphicsProgram.h"
#include "renderer/gles2/QxOGLES2Functions.h"
#include "renderer/gles2/QxOGLES2RenderState.h"
#include "renderer/gles2/QxOGLES2Renderer.h"
#include "renderer/gles2/QxOGLES2Shader.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Longest driver message kept, in bytes.
constexpr GLint scMaxLogSize = 4096;

// Attribute names by semantic code 1 to 9.
const char* const scAttributeNames[] = {nullptr,      "aPosition",  "aNormal", "aTexCoord0", "aTexCoord1",
                                        "aTexCoord2", "aTexCoord3", "aColor",  "aTangent",   "aBitangent"};

// The cast is unchecked: the renderer passed in must be the OpenGL ES 2 one.
QxOGLES2Renderer& backEnd(QxRenderer* renderer)
{
    return *static_cast<QxOGLES2Renderer*>(renderer);
}

// By feature bit, the features the back end defines.
const char* const scFeatureNames[] = {"QX_ALPHA_TEST", "QX_FOG", "QX_COLOR_MATRIX", "QX_EYE_SPACE"};
// Must equal the length of scFeatureNames, whose order must follow the Feature bits: entry 2 is
// QX_COLOR_MATRIX and 1 << 2 is eColorMatrix. Lighting has no entry, as its define is removed from
// a text, not added.
constexpr unsigned scDefinedCount = 4;
// The line by which a text compiles lighting in.
const std::string scLightingDefine = "#define QX_LIGHTING";

// Where the text defines lighting: at a line of exactly the define; npos when nowhere from `from` on.
size_t findLightingDefine(const std::string& text, size_t from = 0)
{
    for (size_t at = text.find(scLightingDefine, from); at != std::string::npos;
         at = text.find(scLightingDefine, at + 1)) {
        // The match must fill its line: a longer name such as QX_LIGHTING_X fails on the character
        // after it, and an indented define on the one before. A '\r' is accepted for texts with
        // CRLF line ends.
        const size_t end = at + scLightingDefine.size();
        if ((at == 0 || text[at - 1] == '\n') && (end == text.size() || text[end] == '\n' || text[end] == '\r'))
            return at;
    }
    return std::string::npos;
}

// A feature counts when either text contains its name anywhere, even inside a comment. With QX_FOG
// in the fragment text alone the result is 2, and both texts then get the define.
unsigned mentionedFeatures(const QxGraphicsProgram& program)
{
    unsigned mentioned = 0;
    for (unsigned bit = 0; bit < scDefinedCount; ++bit)
        if (program.getVertexSource().find(scFeatureNames[bit]) != std::string::npos ||
            program.getFragmentSource().find(scFeatureNames[bit]) != std::string::npos)
            mentioned |= 1u << bit;
    if (findLightingDefine(program.getVertexSource()) != std::string::npos ||
        findLightingDefine(program.getFragmentSource()) != std::string::npos)
        mentioned |= QxOGLES2GraphicsProgram::eLighting;
    return mentioned;
}

// The source with a define of each feature the back end defines, after its #version line when it starts with
// one, and without its lighting define when lighting is not asked for.
std::string withDefines(std::string source, unsigned features)
{
    // Only the define goes, not its line end, so later lines keep their numbers in the driver's
    // messages. The search can resume at the same position, which now holds the line end or the
    // end of the text.
    if (!(features & QxOGLES2GraphicsProgram::eLighting))
        for (size_t at = findLightingDefine(source); at != std::string::npos; at = findLightingDefine(source, at))
            source.erase(at, scLightingDefine.size());
    if ((features & ~unsigned(QxOGLES2GraphicsProgram::eLighting)) == 0)
        return source;
    std::string defines;
    for (unsigned bit = 0; bit < scDefinedCount; ++bit)
        if (features & (1u << bit))
            defines += std::string("#define ") + scFeatureNames[bit] + "\n";
    size_t at = 0;
    // GLSL wants #version ahead of everything but blanks and comments, so the defines go below it.
    // For "#version 100\n" the line end is at 12 and the defines start at 13; without a version
    // line they start at 0.
    if (source.compare(0, 8, "#version") == 0) {
        const size_t end = source.find('\n');
        at = end == std::string::npos ? source.size() : end + 1;
    }
    std::string text = source.substr(0, at);
    // A text that ends within its version line needs a line end first, or the first define would
    // join that line.
    if (at == source.size() && at > 0 && source.back() != '\n')
        text += '\n';
    return text + defines + source.substr(at);
}

} // namespace

QxOGLES2GraphicsProgram::QxOGLES2GraphicsProgram(QxRenderer* renderer, const QxGraphicsProgram* program,
                                                 const QxShaderParameters* parameters, unsigned features)
    : QxGraphicsObject(renderer)
{
    QxOGLES2Renderer& backend = backEnd(renderer);
    const std::string& vertexSource = program->getVertexSource();
    const std::string& fragmentSource = program->getFragmentSource();
    // Tested on the texts as given, before defines are added. Returning here leaves mSupported 0
    // as well as mName, so variant gives back this object.
    if (vertexSource.size() > mscMaxSourceSize || fragmentSource.size() > mscMaxSourceSize) {
        backend.warn("A program is not built: a shader text is longer than " + std::to_string(mscMaxSourceSize) +
                     " bytes");
        return;
    }
    mSupported = mentionedFeatures(*program);
    // Masking keeps mFeatures to bits that change the text, so the default eAllFeatures comes out
    // equal to mSupported: the full program.
    features &= mSupported;
    mFeatures = features;
    mAlphaFromVertex = fragmentSource.find("#define QX_ALPHA_FROM_VERTEX") != std::string::npos;
    mVertexShader = std::make_unique<QxOGLES2Shader>(renderer, withDefines(vertexSource, features),
                                                     GL_VERTEX_SHADER, "vertex shader");
    mFragmentShader = std::make_unique<QxOGLES2Shader>(renderer, withDefines(fragmentSource, features),
                                                       GL_FRAGMENT_SHADER, "fragment shader");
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
    // Starts as GL_FALSE so that a query that writes nothing counts as a failed link.
    GLint linked = GL_FALSE;
    gl.glGetProgramiv(mName, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        GLint logSize = 0;
        gl.glGetProgramiv(mName, GL_INFO_LOG_LENGTH, &logSize);
        // At least one byte keeps the buffer valid when the driver reports length 0, and a
        // reported 10000 is cut to 4096. The zero fill and the bounded strnlen below keep the
        // message inside the buffer.
        std::vector<GLchar> log(static_cast<size_t>(std::clamp<GLint>(logSize, 1, scMaxLogSize)), '\0');
        GLsizei written = 0;
        gl.glGetProgramInfoLog(mName, static_cast<GLsizei>(log.size()), &written, log.data());
        backend.warn("A program does not link: " + std::string(log.data(), strnlen(log.data(), log.size())));
        backend.deleteObject(QxOGLES2Renderer::eGLProgram, mName, false);
        // Cleared so that isLinked is false and the destructor does not pass the deleted name on
        // again.
        mName = 0;
        return;
    }

    // Entry 0 of the names is null, so the loop starts at 1 and location 0 of the array keeps its
    // -1.
    for (int semantic = 1; semantic <= 9; ++semantic)
        mAttributeLocations[semantic] = gl.glGetAttribLocation(mName, scAttributeNames[semantic]);
    const int values = parameters ? parameters->getValueCount() : 0;
    // A value without a name, or whose uniform the linker dropped, keeps -1 and is skipped by
    // enable.
    mValueLocations.assign(static_cast<size_t>(values), -1);
    for (int i = values - 1; i >= 0; --i)
        if (const std::string& name = parameters->getValueName(i); !name.empty())
            mValueLocations[i] = gl.glGetUniformLocation(mName, name.c_str());
    // The references start empty, so the first enable uploads each value present whatever its
    // version.
    mUploaded.resize(mValueLocations.size());
    mUploadedVersions.assign(mValueLocations.size(), 0);
    // Only a program whose texts know QX_EYE_SPACE but which was built without it takes the
    // product. Otherwise mProductLocation stays -1 and enable never calls uploadProduct.
    if ((mSupported & eEyeSpace) && !(features & eEyeSpace)) {
        mProductLocation = gl.glGetUniformLocation(mName, "uPVWMatrix");
        const char* const matrices[3] = {"uPMatrix", "uVMatrix", "uWMatrix"};
        for (int i = 0; i < 3; ++i)
            mMatrixIndices[i] = parameters ? parameters->getValueIndex(matrices[i]) : -1;
    }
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
    // Clearing the ready flag too stops the pass from drawing with a program that is gone.
    if (state.mCurrentProgram == this) {
        state.mCurrentProgram = nullptr;
        state.mPassProgramReady = false;
    }
    // GL may give a deleted name to the next program; a stale record would make that program's
    // enable skip glUseProgram and its sampler setup.
    if (mName != 0 && state.mCurrentProgramName == mName)
        state.mCurrentProgramName = 0;
    // Each variant runs this same destructor, so one that is current clears the shared state
    // itself.
    for (std::unique_ptr<QxOGLES2GraphicsProgram>& variant : mVariants)
        variant.reset();
    renderer.deleteObject(QxOGLES2Renderer::eGLProgram, mName, isContextLost());
    // The shaders go after the program, since GL only marks a shader for deletion while it is
    // attached to one.
    mVertexShader.reset();
    mFragmentShader.reset();
}

// The shaders and variants hold GL names of their own and consult their own flag when they die, so
// it has to reach them all. The shaders are null when the texts were refused for their length.
void QxOGLES2GraphicsProgram::setContextLost(bool contextLost)
{
    QxGraphicsObject::setContextLost(contextLost);
    if (mVertexShader)
        mVertexShader->setContextLost(contextLost);
    if (mFragmentShader)
        mFragmentShader->setContextLost(contextLost);
    for (std::unique_ptr<QxOGLES2GraphicsProgram>& variant : mVariants)
        if (variant)
            variant->setContextLost(contextLost);
}

QxOGLES2GraphicsProgram* QxOGLES2GraphicsProgram::variant(unsigned features, const QxGraphicsProgram* program,
                                                          const QxShaderParameters* parameters)
{
    features &= mSupported;
    // Besides saving a duplicate of the full program, this keeps the index below in range:
    // mVariants has 31 entries, and 31 could only come from a mSupported of 31, which returns
    // here. With mSupported 3, a request for 30 becomes 2 and uses slot 2.
    if (features == mSupported || mName == 0)
        return this;
    std::unique_ptr<QxOGLES2GraphicsProgram>& made = mVariants[features];
    // A variant that failed to link stays in its slot, so it is not compiled again on each
    // request.
    if (!made) {
        made = std::make_unique<QxOGLES2GraphicsProgram>(mRenderer, program, parameters, features);
        made->setContextLost(isContextLost());
    }
    // A variant that does not build leaves the full program in use.
    return made->isLinked() ? made.get() : this;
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
    // Sampler units are set only on a switch, after glUseProgram, because glUniform calls act on
    // the program in use.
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
    // The smaller count guards the location and cache arrays if these parameters hold more values
    // than were looked up.
    const int values = std::min(parameters->getValueCount(), static_cast<int>(mValueLocations.size()));
    for (int i = values - 1; i >= 0; --i) {
        if (mValueLocations[i] == -1)
            continue;
        QxShaderValue* value = parameters->getValue(i);
        // Both tests are needed: the same object can change its contents under a new version, and
        // another object can carry the same version. A null value leaves the last upload in place.
        if (!value || (value == mUploaded[i].get() && value->getVersion() == mUploadedVersions[i]))
            continue;
        mUploaded[i] = value;
        mUploadedVersions[i] = value->getVersion();
        upload(*value, mValueLocations[i]);
    }
    if (mProductLocation != -1)
        uploadProduct(*parameters);
}

void QxOGLES2GraphicsProgram::uploadProduct(const QxShaderParameters& parameters)
{
    QxShaderValue* matrices[3];
    for (int i = 0; i < 3; ++i) {
        matrices[i] = mMatrixIndices[i] >= 0 ? parameters.getValue(mMatrixIndices[i]) : nullptr;
        // A matrix the parameters lack leaves the uniform at GL's zero, as it leaves the full program's.
        if (!matrices[i] || matrices[i]->getKind() != QxShaderValue::eCT_Float4x4)
            return;
    }
    const auto changed = [&](int i) {
        return matrices[i] != mProductFrom[i].get() || matrices[i]->getVersion() != mProductVersions[i];
    };
    // P * V is kept between calls, so a change of W alone, as from one object to the next, costs
    // one multiplication instead of two.
    const bool projectionView = changed(0) || changed(1);
    if (!projectionView && !changed(2))
        return;
    for (int i = 0; i < 3; ++i) {
        mProductFrom[i] = matrices[i];
        mProductVersions[i] = matrices[i]->getVersion();
    }
    if (projectionView) {
        // Widened because the product is worked out in double and narrowed to float once, at the
        // end. Floats near 100000 lie 1/128 apart, so large view and world translations that
        // cancel would leave visible error if rounded between the steps.
        double projection[16];
        for (int i = 0; i < 16; ++i)
            projection[i] = matrices[0]->getFloats()[i];
        multiplyInDouble(projection, matrices[1]->getFloats(), mProjectionView);
    }
    double product[16];
    multiplyInDouble(mProjectionView, matrices[2]->getFloats(), product);
    float uploaded[16];
    for (int i = 0; i < 16; ++i)
        uploaded[i] = static_cast<float>(product[i]);
    backEnd(mRenderer).gl().glUniformMatrix4fv(mProductLocation, 1, GL_FALSE, uploaded);
}

// Writes to the program in use, so the caller must have made this one current, as enable does.
void QxOGLES2GraphicsProgram::upload(const QxShaderValue& value, int location) const
{
    const QxOGLES2Functions& gl = backEnd(mRenderer).gl();
    const float* floats = value.getFloats();
    switch (value.getKind()) {
    case QxShaderValue::eCT_Int1: {
        int integer = 0;
        // An integer value is stored as raw bytes; copying them avoids reading an int through a
        // float pointer.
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
    // Other kinds upload nothing, yet enable has already recorded them, so they are not tried
    // again until they change.
    default:
        break;
    }
}
