#pragma once

#include "renderer/QxGraphicsObject.h"

class QxIndexBuffer;

// An index buffer for OpenGL ES 2: static and dynamic buffers live in a GL buffer object filled once; any
// other usage leaves the indices in memory. The largest index is found once, when the object is made, so
// that a draw can refuse indices that point past the vertices.
class QxOGLES2IndexBuffer : public QxGraphicsObject
{
public:
    QxOGLES2IndexBuffer(QxRenderer* renderer, const QxIndexBuffer* buffer);
    // Deletes the GL buffer unless the context is gone; no longer the current buffer.
    ~QxOGLES2IndexBuffer() override;

    // Becomes the current index buffer and binds to GL_ELEMENT_ARRAY_BUFFER (0 for indices in memory).
    void enable(QxRenderer* renderer) override;
    // Unbinds the element buffer when this one has a GL buffer.
    void disable(QxRenderer* renderer) override;

    const QxIndexBuffer* getBuffer() const { return mBuffer; }
    unsigned getName() const { return mName; }
    // The GL type of the indices; 0 for a width GL cannot draw (not 1, 2 or 4 bytes).
    unsigned getType() const { return mType; }
    // What glDrawElements takes: 0 for a GL buffer, the indices' address otherwise.
    const void* getIndices() const;
    // Indices the buffer holds in full.
    int getIndexCount() const { return mCount; }
    // The largest index; -1 without indices.
    long long getMaxIndex() const { return mMaxIndex; }

    // A draw refused for this buffer warns once.
    mutable bool mWarned = false;

private:
    const QxIndexBuffer* mBuffer;
    unsigned mName = 0;
    unsigned mType = 0;
    int mCount = 0;
    long long mMaxIndex = -1;
};
