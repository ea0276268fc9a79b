#pragma once

#include "classes/QxObject.h"

#include <cstdint>

class QxByteArray;
class QxIndexBuffer;
class QxVertexBuffer;

// A geometry's vertices and triangles kept as one compressed mesh stream, so that model archives stay small.
// Made from buffers it encodes at once (MG2, level 9, 16-bit indices); loaded from a stream it decodes into
// a vertex buffer of interleaved records "P3f[N3f][C4b][T02f..T32f]" and a 16-bit index buffer, which the
// geometry then draws. Immutable after construction or load; built on one thread (a load thread when read
// from an archive) and handed over whole.
class QxCTMBuffer : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxCTMBuffer)

public:
    // Vertices beyond this cannot be addressed by the stream's 16-bit indices.
    static constexpr int mscMaxVertices = 65536;

    QxCTMBuffer();
    // Encodes a triangle list: the index buffer's triangles (2- or 4-byte indices), or without one every
    // three vertices in order. The vertex format may hold a position "P3f", a normal "N3f", texture sets 0 to
    // 3 of one or two floats and a colour of 3 or 4 bytes or floats. Anything else (another attribute or
    // type, 1-byte indices, more than mscMaxVertices vertices, no whole triangle) leaves the buffer without
    // a stream; so does a mesh the codec refuses.
    QxCTMBuffer(const QxVertexBuffer* vertexBuffer, const QxIndexBuffer* indexBuffer);
    QxCTMBuffer(const QxCTMBuffer&) = delete;
    QxCTMBuffer& operator=(const QxCTMBuffer&) = delete;
    ~QxCTMBuffer() override;

    // Keeps both and decodes the stream. A stream that fails to decode, or holds more than one attribute map,
    // more than four UV maps or more than mscMaxVertices vertices, leaves the decoded buffers as they were.
    void load(int usage, const QxRefPtr<QxByteArray>& data);

    int getUsage() const { return mUsage; }
    // The stream, or null when there is none.
    QxByteArray* getData() const { return mData.get(); }
    // Null until a stream was decoded.
    QxVertexBuffer* getVertexBuffer() const { return mVertexBuffer.get(); }
    QxIndexBuffer* getIndexBuffer() const { return mIndexBuffer.get(); }

private:
    int mUsage = 0;
    QxRefPtr<QxByteArray> mData;
    QxRefPtr<QxVertexBuffer> mVertexBuffer;
    QxRefPtr<QxIndexBuffer> mIndexBuffer;
};

// Sequential reading of a byte array, behind the decoder's read callback.
class QxByteArrayReader
{
public:
    explicit QxByteArrayReader(QxByteArray* array);
    QxByteArrayReader(const QxByteArrayReader&) = delete;
    QxByteArrayReader& operator=(const QxByteArrayReader&) = delete;
    ~QxByteArrayReader();

    // Copies n bytes and advances when all n lie within the array; otherwise copies nothing and returns false.
    bool read(void* destination, uint32_t n);
    // Advances by n under the same condition.
    bool skip(uint32_t n);
    // The array's bytes at the read position.
    const unsigned char* current() const;

private:
    bool fits(uint32_t n) const;

    QxRefPtr<QxByteArray> mArray;
    uint32_t mPosition = 0;
};
