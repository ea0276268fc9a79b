/*
 * Mirrors an engine vertex buffer in a GL buffer object, or leaves the vertices in memory when the
 * usage is neither static nor dynamic; mName 0 marks the second case. The constructor and upload
 * copy the bytes and then rescan the colours, so mOpaqueColors matches the last copy. enable
 * records the buffer in the shared render state, where the vertex format looks it up to set its
 * attribute pointers, and the destructor takes it out again.
 */
#include "renderer/gles2/QxOGLES2VertexBuffer.h"

#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexFormat.h"
#include "renderer/gles2/QxOGLES2Functions.h"
#include "renderer/gles2/QxOGLES2RenderState.h"
#include "renderer/gles2/QxOGLES2Renderer.h"

#include <algorithm>

namespace {

QxOGLES2Renderer& backEnd(QxRenderer* renderer)
{
    return *static_cast<QxOGLES2Renderer*>(renderer);
}

// The bytes the buffer really holds: its element count times its size, within its data.
GLsizeiptr byteSize(const QxVertexBuffer& buffer)
{
    const QxDataBuffer* data = buffer.getData();
    if (!data || !data->getData())
        return 0;
    // A claim of 100 elements of 32 bytes over 3000 bytes of data gives 3000, not 3200; a negative
    // claim gives 0.
    const int64_t claimed = QxGraphicsBuffer::getByteSize(buffer.getNbElements(), buffer.getElementSize());
    return static_cast<GLsizeiptr>(std::clamp<int64_t>(claimed, 0, static_cast<int64_t>(data->getSize())));
}

} // namespace

QxOGLES2VertexBuffer::QxOGLES2VertexBuffer(QxRenderer* renderer, const QxVertexBuffer* buffer)
    : QxGraphicsObject(renderer), mBuffer(buffer)
{
    const int usage = buffer->getUsage();
    if (usage != QxGraphicsBuffer::eUsageStatic && usage != QxGraphicsBuffer::eUsageDynamic)
        return;
    const QxOGLES2Functions& gl = backEnd(renderer).gl();
    gl.glGenBuffers(1, &mName);
    QxOGLES2Renderer::countCreated(QxOGLES2Renderer::eGLBuffer, mName);
    gl.glBindBuffer(GL_ARRAY_BUFFER, mName);
    const QxDataBuffer* data = buffer->getData();
    gl.glBufferData(GL_ARRAY_BUFFER, byteSize(*buffer), data ? data->getData() : nullptr,
                    usage == QxGraphicsBuffer::eUsageStatic ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW);
    // With a buffer still bound, GL would take later in-memory vertex addresses as offsets into
    // it.
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    scanColors();
}

QxOGLES2VertexBuffer::~QxOGLES2VertexBuffer()
{
    QxOGLES2Renderer& renderer = backEnd(mRenderer);
    // The state holds a bare pointer, which would dangle once this object is gone.
    if (renderer.state().mCurrentVertexBuffer == this)
        renderer.state().mCurrentVertexBuffer = nullptr;
    renderer.deleteObject(QxOGLES2Renderer::eGLBuffer, mName, isContextLost());
}

void QxOGLES2VertexBuffer::enable(QxRenderer* renderer)
{
    backEnd(renderer).state().mCurrentVertexBuffer = this;
    backEnd(renderer).gl().glBindBuffer(GL_ARRAY_BUFFER, mName);
}

void QxOGLES2VertexBuffer::disable(QxRenderer* renderer)
{
    backEnd(renderer).gl().glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void QxOGLES2VertexBuffer::upload(QxRenderer* renderer)
{
    if (mName == 0)
        return;
    // Besides binding, this makes the buffer current in the render state; disable below unbinds it
    // from GL but leaves it current.
    enable(renderer);
    const QxDataBuffer* data = mBuffer->getData();
    backEnd(renderer).gl().glBufferSubData(GL_ARRAY_BUFFER, 0, byteSize(*mBuffer),
                                           data ? data->getData() : nullptr);
    disable(renderer);
    scanColors();
}

void QxOGLES2VertexBuffer::scanColors()
{
    // Read as GL reads them: with the format's stride, over the vertices the draws may reach.
    const QxVertexFormat* format = mBuffer->getFormat();
    const QxDataBuffer* data = mBuffer->getData();
    mOpaqueColors = format && data && data->getData() &&
                    format->hasOpaqueColors(data->getData(), static_cast<size_t>(byteSize(*mBuffer)));
}

const unsigned char* QxOGLES2VertexBuffer::getBase() const
{
    if (mName != 0)
        return nullptr;
    const QxDataBuffer* data = mBuffer->getData();
    return data ? data->getData() : nullptr;
}

int QxOGLES2VertexBuffer::getVertexCount() const
{
    const int stride = mBuffer->getElementSize();
    if (stride <= 0)
        return 0;
    // With a stride of 32, 100 claimed vertices and 3000 bytes, 3000 / 32 leaves 93 whole
    // vertices.
    return static_cast<int>(std::min<int64_t>(mBuffer->getNbVertices(), byteSize(*mBuffer) / stride));
}
