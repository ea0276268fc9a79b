/*
 * Holds what the bound kinds share: renewing a bound without a new object where possible, and
 * locating vertex positions so that a bound can be measured from geometry. A box trace helper
 * stands beside them.
 */
#include "bounds/QxBound.h"

#include "bounds/QxBoundingBox.h"
#include "foundation/QxTrace.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexCursor.h"

QxBound* QxBound::reuseOrClone(QxBound* current, const QxBound& source)
{
    // Writing in place is allowed only when no second owner would see the change. copyFrom comes
    // last because it already modifies current when it succeeds.
    if (current && current != &source && current->getRefCount() == 1 && current->copyFrom(source))
        return current;
    return source.clone();
}

const unsigned char* QxBound::findPositions(const QxGeometry* geometry, int& count, int& stride)
{
    count = 0;
    stride = 0;
    QxVertexBuffer* buffer = geometry ? geometry->getVertexBuffer() : nullptr;
    if (!buffer || buffer->getNbVertices() <= 0 || !buffer->getFormat())
        return nullptr;
    const QxVertexFormat* format = buffer->getFormat();
    const QxVertexFormat::Attribute* position = format->findAttribute(QxVertexFormat::ePosition, 0);
    // Three floats, or four of which the fourth is ignored; other types would be misread as floats.
    if (!position || (position->mType != 11 && position->mType != 12))
        return nullptr;
    const int nbVertices = buffer->getNbVertices();
    const QxDataBuffer* data = buffer->getData();
    // The last vertex needs just its 12 position bytes, not a whole stride: 10 vertices of stride
    // 32 at offset 0 need 9 * 32 + 12 = 300 bytes. The 64-bit product cannot overflow as an int
    // one could.
    const long long needed = (long long)(nbVertices - 1) * format->getStride() + position->mOffset + 12;
    if (!data || format->getStride() < 0 || (long long)data->getSize() < needed)
        return nullptr;
    QxVertexCursor cursor(buffer);
    count = nbVertices;
    stride = cursor.mStride;
    return cursor.mPosition;
}

void qxTraceBox(const std::string& file, int line, const char* label, const QxBoundingBox& box)
{
    const QxVec3f c = box.getCenter();
    const QxVec3f& e = box.getExtent();
    qxTrace(file, line, "%s: BoundingBox center %lf %lf %lf extent %lf %lf %lf", label, double(c[0]), double(c[1]),
            double(c[2]), double(e[0]), double(e[1]), double(e[2]));
}
