#pragma once

#include "renderer/QxVertexBuffer.h"

// Pointers to each attribute of a vertex buffer's first vertex: attribute k of vertex i lies at
// pointer + i x mStride. Short-lived, made on the stack while a buffer is filled or read; keeps the buffer
// alive meanwhile. A pointer is null when the format has no attribute of that semantic with index 0, and
// all are null when the buffer has no bytes.
class QxVertexCursor
{
public:
    explicit QxVertexCursor(QxVertexBuffer* buffer);
    QxVertexCursor(const QxVertexCursor&) = delete;
    QxVertexCursor& operator=(const QxVertexCursor&) = delete;

    int mStride = 0;
    QxRefPtr<QxVertexBuffer> mBuffer;
    unsigned char* mPosition = nullptr;
    unsigned char* mNormal = nullptr;
    unsigned char* mTangent = nullptr;
    unsigned char* mBitangent = nullptr;
    unsigned char* mTexCoord[2] = {nullptr, nullptr};
    unsigned char* mColorPtr = nullptr;
};
