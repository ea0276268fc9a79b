#pragma once

#include "classes/QxObject.h"

class QxCTMBuffer;
class QxIndexBuffer;
class QxVertexBuffer;

// What a render batch draws: a primitive type, a vertex buffer and an optional index buffer (without one
// the vertices are drawn in order). Buffers are shared by reference with whoever else holds them. A
// compressed geometry also keeps its mesh as a compressed mesh buffer, which archives store instead of the
// buffers; read back, such an entry gives a triangle list of the decoded buffers, or no buffers at all when
// the stream does not decode (the geometry then draws nothing).
class QxGeometry : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxGeometry)

public:
    enum Type
    {
        eNone = 0,
        ePoints = 1,
        eLines = 2,
        eLineStrip = 3,
        eTriangles = 4,
        eTriangleStrip = 5,
        eTriangleFan = 6
    };

    QxGeometry();
    // With `compressed`, the buffers are encoded at once into the mesh buffer (a triangle list: see
    // QxCTMBuffer for what it can store). Drawables are built uncompressed.
    QxGeometry(int type, QxVertexBuffer* vertexBuffer, QxIndexBuffer* indexBuffer, bool compressed = false);
    QxGeometry(const QxGeometry&) = delete;
    QxGeometry& operator=(const QxGeometry&) = delete;
    ~QxGeometry() override;

    void set(int type, QxVertexBuffer* vertexBuffer, QxIndexBuffer* indexBuffer);
    // A triangle list of the mesh buffer's decoded buffers (none when it decoded nothing). The mesh buffer
    // itself is not kept.
    void setFromCTMBuffer(const QxCTMBuffer* buffer);
    // A new geometry sharing this one's buffers; a compressed one is encoded again.
    QxGeometry* clone() const;

    int getPrimitiveType() const { return mType; }
    QxVertexBuffer* getVertexBuffer() const { return mVertexBuffer.get(); }
    QxIndexBuffer* getIndexBuffer() const { return mIndexBuffer.get(); }
    bool isCompressed() const { return mCompressed; }
    // Set only for a compressed geometry.
    QxCTMBuffer* getCTMBuffer() const { return mCTMBuffer.get(); }

private:
    QxRefPtr<QxVertexBuffer> mVertexBuffer;
    QxRefPtr<QxIndexBuffer> mIndexBuffer;
    QxRefPtr<QxCTMBuffer> mCTMBuffer;
    bool mCompressed = false;
    int mType = eNone;
};
