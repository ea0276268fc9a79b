/*
 * Ties a primitive type to counted references on a vertex and an index buffer; setting or cloning
 * a geometry passes references on and copies no vertex data.
 */
#include "objects/QxGeometry.h"

#include "Renderer/QxIndexBuffer.h"
#include "Renderer/QxVertexBuffer.h"

QxGeometry::QxGeometry() = default;

QxGeometry::QxGeometry(int type, QxVertexBuffer* vertexBuffer, QxIndexBuffer* indexBuffer)
    : mVertexBuffer(vertexBuffer), mIndexBuffer(indexBuffer), mType(type)
{}

QxGeometry::~QxGeometry() = default;

void QxGeometry::set(int type, QxVertexBuffer* vertexBuffer, QxIndexBuffer* indexBuffer)
{
    mType = type;
    mVertexBuffer = vertexBuffer;
    mIndexBuffer = indexBuffer;
}

QxGeometry* QxGeometry::clone() const
{
    // Writing into a buffer through either geometry therefore shows in both.
    return new QxGeometry(mType, mVertexBuffer.get(), mIndexBuffer.get());
}
