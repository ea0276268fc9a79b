#pragma once

#include "renderer/QxGraphicsObject.h"

class QxVertexBuffer;

// A vertex buffer for OpenGL ES 2: static and dynamic buffers live in a GL buffer object filled once (and by
// upload); any other usage leaves the vertices in the engine buffer's memory, which GL reads at each draw.
class QxOGLES2VertexBuffer : public QxGraphicsObject
{
public:
    QxOGLES2VertexBuffer(QxRenderer* renderer, const QxVertexBuffer* buffer);
    // Deletes the GL buffer unless the context is gone; no longer the current buffer.
    ~QxOGLES2VertexBuffer() override;

    // Becomes the current vertex buffer and binds to GL_ARRAY_BUFFER (0 for vertices in memory).
    void enable(QxRenderer* renderer) override;
    void disable(QxRenderer* renderer) override;
    // Writes the engine buffer's bytes into the GL buffer again; nothing for vertices in memory.
    void upload(QxRenderer* renderer) override;

    const QxVertexBuffer* getBuffer() const { return mBuffer; }
    unsigned getName() const { return mName; }
    // Where the attribute offsets start: null for a GL buffer, the vertices' address otherwise.
    const unsigned char* getBase() const;
    // Vertices the buffer holds in full.
    int getVertexCount() const;
    // Whether every vertex's colour has alpha 1 as GL reads it, as of the last fill: known for GL buffers
    // only (vertices left in memory may change at any time), false without a colour.
    bool hasOpaqueColors() const { return mOpaqueColors; }

private:
    // Reads the colours' alphas of the engine buffer's bytes.
    void scanColors();

    const QxVertexBuffer* mBuffer;
    unsigned mName = 0;
    bool mOpaqueColors = false;
};
