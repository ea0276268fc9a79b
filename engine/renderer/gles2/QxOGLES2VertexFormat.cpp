/*
 * Translates an engine vertex format into glVertexAttribPointer arguments once, then applies them
 * at each enable. The constructor fills mAttributes; enable asks the current program for each
 * semantic's location and adds the attribute's offset to the current buffer's base. The vertex
 * buffer and the program must therefore be enabled first, and the buffer must still be bound,
 * since GL ties each pointer to the GL_ARRAY_BUFFER binding of that moment. A bit mask in the
 * shared render state carries the enabled arrays from one format to the next.
 */
#include "renderer/gles2/QxOGLES2VertexFormat.h"

#include "renderer/QxVertexFormat.h"
#include "renderer/gles2/QxOGLES2Functions.h"
#include "renderer/gles2/QxOGLES2GraphicsProgram.h"
#include "renderer/gles2/QxOGLES2RenderState.h"
#include "renderer/gles2/QxOGLES2Renderer.h"
#include "renderer/gles2/QxOGLES2VertexBuffer.h"

#include <cstdint>

namespace {

QxOGLES2Renderer& backEnd(QxRenderer* renderer)
{
    return *static_cast<QxOGLES2Renderer*>(renderer);
}

} // namespace

QxOGLES2VertexFormat::QxOGLES2VertexFormat(QxRenderer* renderer, const QxVertexFormat* format)
    : QxGraphicsObject(renderer), mStride(format->getStride())
{
    for (int semantic = QxVertexFormat::ePosition; semantic <= QxVertexFormat::eBitangent; ++semantic) {
        const QxVertexFormat::Attribute* attribute = format->findAttribute(semantic);
        if (!attribute)
            continue;
        const int type = attribute->mType;
        Attribute entry;
        // Type codes run in groups of four, and the place in the group gives the component count:
        // 7 is 7 - 4 = 3 shorts, 11 is 11 - 8 = 3 floats. Other codes leave mComponents at 0 and
        // are dropped below.
        if (type >= 1 && type <= 4) {
            entry.mComponents = type;
            entry.mType = GL_UNSIGNED_BYTE;
            entry.mNormalized = type == 4;
        } else if (type >= 5 && type <= 8) {
            entry.mComponents = type - 4;
            entry.mType = GL_SHORT;
        } else if (type >= 9 && type <= 12) {
            entry.mComponents = type - 8;
            entry.mType = GL_FLOAT;
        }
        entry.mOffset = attribute->mOffset;
        if (entry.mComponents == 0 || entry.mOffset < 0 ||
            entry.mOffset + QxVertexFormat::getTypeSize(type) > mStride) {
            backEnd(renderer).warn("Vertex format '" + format->toString() + "': attribute " +
                                   std::to_string(semantic) + " is left out, it does not fit a vertex");
            continue;
        }
        mAttributes[semantic] = entry;
    }
}

void QxOGLES2VertexFormat::enable(QxRenderer* renderer)
{
    QxOGLES2RenderState& state = backEnd(renderer).state();
    const QxOGLES2VertexBuffer* buffer = state.mCurrentVertexBuffer;
    const QxOGLES2GraphicsProgram* program = state.mCurrentProgram;
    if (!buffer || !program || !state.mPassProgramReady)
        return;
    const QxOGLES2Functions& gl = backEnd(renderer).gl();
    const unsigned char* base = buffer->getBase();
    if (buffer->getName() == 0 && !base)
        return;
    std::uint64_t enabled = 0;
    for (const auto& [semantic, attribute] : mAttributes) {
        const int location = program->getAttributeLocation(semantic);
        // A negative location means the program has no such attribute; 64 and up would have no bit
        // in the mask.
        if (location < 0 || location >= 64)
            continue;
        const GLuint index = static_cast<GLuint>(location);
        const std::uint64_t bit = std::uint64_t(1) << index;
        enabled |= bit;
        if ((state.mEnabledAttributes & bit) == 0)
            gl.glEnableVertexAttribArray(index);
        state.mEnabledAttributes &= ~bit;
        // An offset into the bound buffer, or an address in memory.
        const void* pointer = reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(base) + attribute.mOffset);
        gl.glVertexAttribPointer(index, attribute.mComponents, attribute.mType,
                                 attribute.mNormalized ? GL_TRUE : GL_FALSE, mStride, pointer);
    }
    // The bits still set belong to arrays the last format used and this one does not. Going from
    // locations 0, 1, 2 to 0 and 3 switches 3 on above, 1 and 2 off here, and stores binary 1001.
    // An array left on could make GL read through a stale pointer.
    for (GLuint index = 0; index < 64 && state.mEnabledAttributes >> index; ++index)
        if (state.mEnabledAttributes >> index & 1u)
            gl.glDisableVertexAttribArray(index);
    state.mEnabledAttributes = enabled;
}
