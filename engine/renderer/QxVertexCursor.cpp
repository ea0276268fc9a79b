/*
 * Works out once, at construction, where each attribute of the first vertex lies, so loops can
 * step by the stride without searching the format again.
 */
#include "renderer/QxVertexCursor.h"

#include <cassert>

QxVertexCursor::QxVertexCursor(QxVertexBuffer* buffer) : mBuffer(buffer)
{
    assert(buffer);
    const QxVertexFormat* format = buffer->getFormat();
    if (!format)
        return;
    mStride = format->getStride();
    QxDataBuffer* data = buffer->getData();
    unsigned char* start = data ? data->getData() : nullptr;
    // mStride is already set here, so a buffer without bytes still reports its stride.
    if (!start)
        return;
    auto locate = [&](int semantic) -> unsigned char* {
        const QxVertexFormat::Attribute* attribute = format->findAttribute(semantic, 0);
        // With the format P3fC4b the colour lies at start + 12, after three floats.
        return attribute ? start + attribute->mOffset : nullptr;
    };
    mPosition = locate(QxVertexFormat::ePosition);
    mNormal = locate(QxVertexFormat::eNormal);
    mTangent = locate(QxVertexFormat::eTangent);
    mBitangent = locate(QxVertexFormat::eBitangent);
    mTexCoord[0] = locate(QxVertexFormat::eTexCoord0);
    mTexCoord[1] = locate(QxVertexFormat::eTexCoord1);
    mColorPtr = locate(QxVertexFormat::eColor);
}
