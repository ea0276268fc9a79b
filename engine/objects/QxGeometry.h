#pragma once

#include "archive/QxObject.h"

class QxIndexBuffer;
class QxVertexBuffer;

// What a render batch draws: a primitive type, a vertex buffer and an optional index buffer (without one
// the vertices are drawn in order). Buffers are shared by reference with whoever else holds them.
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
    QxGeometry(int type, QxVertexBuffer* vertexBuffer, QxIndexBuffer* indexBuffer);
    QxGeometry(const QxGeometry&) = delete;
    QxGeometry& operator=(const QxGeometry&) = delete;
    ~QxGeometry() override;

    void set(int type, QxVertexBuffer* vertexBuffer, QxIndexBuffer* indexBuffer);
    // A new geometry sharing this one's buffers.
    QxGeometry* clone() const;

    int getPrimitiveType() const { return mType; }
    QxVertexBuffer* getVertexBuffer() const { return mVertexBuffer.get(); }
    QxIndexBuffer* getIndexBuffer() const { return mIndexBuffer.get(); }

private:
    QxRefPtr<QxVertexBuffer> mVertexBuffer;
    QxRefPtr<QxIndexBuffer> mIndexBuffer;
    int mType = eNone;
};
