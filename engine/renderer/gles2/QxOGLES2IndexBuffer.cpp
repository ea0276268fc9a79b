/*
 * Prepares a resource's indices for drawing: it works out how many are really there and which is
 * largest, then copies them to a GL buffer or leaves them in memory according to usage. enable and
 * disable bind and unbind the result and getIndices gives the matching draw argument, all three
 * depending on whether mName is 0.
 */
#include "renderer/gles2/QxOGLES2IndexBuffer.h"

#include "renderer/QxIndexBuffer.h"
#include "renderer/gles2/QxOGLES2Functions.h"
#include "renderer/gles2/QxOGLES2RenderState.h"
#include "renderer/gles2/QxOGLES2Renderer.h"

#include <algorithm>
#include <cstring>

namespace {

QxOGLES2Renderer& backEnd(QxRenderer* renderer)
{
    return *static_cast<QxOGLES2Renderer*>(renderer);
}

// With a count of 0 the bytes are not touched, so they may be null, and the result is -1. The wide
// result keeps a 32-bit 0xffffffff as 4294967295, distinct from that -1.
template <class T> long long largest(const unsigned char* bytes, int count)
{
    long long result = -1;
    for (int i = 0; i < count; ++i) {
        T index;
        // Copied because the bytes need not be aligned for T.
        std::memcpy(&index, bytes + static_cast<size_t>(i) * sizeof(T), sizeof(T));
        result = std::max<long long>(result, index);
    }
    return result;
}

} // namespace

QxOGLES2IndexBuffer::QxOGLES2IndexBuffer(QxRenderer* renderer, const QxIndexBuffer* buffer)
    : QxGraphicsObject(renderer), mBuffer(buffer)
{
    const QxDataBuffer* data = buffer->getData();
    const unsigned char* bytes = data ? data->getData() : nullptr;
    const int size = buffer->getElementSize();
    // The declared count is cut to what the data holds: 10 two-byte indices over 15 bytes give 7.
    // The size test also guards the division.
    if (bytes && size > 0)
        mCount = static_cast<int>(
            std::min<int64_t>(buffer->getNbIndices(), static_cast<int64_t>(data->getSize()) / size));
    switch (size) {
    case 1:
        mType = GL_UNSIGNED_BYTE;
        mMaxIndex = largest<uint8_t>(bytes, mCount);
        break;
    case 2:
        mType = GL_UNSIGNED_SHORT;
        mMaxIndex = largest<uint16_t>(bytes, mCount);
        break;
    case 4:
        mType = GL_UNSIGNED_INT;
        mMaxIndex = largest<uint32_t>(bytes, mCount);
        break;
    default:
        // The count was worked out above for this width too, so it is reset.
        mCount = 0;
        return;
    }

    const int usage = buffer->getUsage();
    if (usage != QxGraphicsBuffer::eUsageStatic && usage != QxGraphicsBuffer::eUsageDynamic)
        return;
    const QxOGLES2Functions& gl = backEnd(renderer).gl();
    gl.glGenBuffers(1, &mName);
    QxOGLES2Renderer::countCreated(QxOGLES2Renderer::eGLBuffer, mName);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mName);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mCount) * size, bytes,
                    usage == QxGraphicsBuffer::eUsageStatic ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW);
    // Filling the buffer displaced the earlier element binding, so it ends unbound and the record
    // says so.
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    backEnd(renderer).state().mIndexBufferBound = false;
}

QxOGLES2IndexBuffer::~QxOGLES2IndexBuffer()
{
    QxOGLES2Renderer& renderer = backEnd(mRenderer);
    if (renderer.state().mCurrentIndexBuffer == this)
        renderer.state().mCurrentIndexBuffer = nullptr;
    renderer.deleteObject(QxOGLES2Renderer::eGLBuffer, mName, isContextLost());
}

void QxOGLES2IndexBuffer::enable(QxRenderer* renderer)
{
    QxOGLES2RenderState& state = backEnd(renderer).state();
    state.mCurrentIndexBuffer = this;
    state.mIndexBufferBound = true;
    // Binding 0 matters for indices in memory: with a buffer bound, GL would take their address as
    // an offset.
    backEnd(renderer).gl().glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mName);
}

void QxOGLES2IndexBuffer::disable(QxRenderer* renderer)
{
    if (mName != 0)
        backEnd(renderer).gl().glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

const void* QxOGLES2IndexBuffer::getIndices() const
{
    if (mName != 0)
        return nullptr;
    const QxDataBuffer* data = mBuffer->getData();
    return data ? data->getData() : nullptr;
}
