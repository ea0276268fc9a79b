/*
 * Writes a place's colour into the vertex colours of one shape of a render batch and puts the
 * earlier colours back on request. VertexAccess works out which vertices can be touched, and
 * ShapeVertices maps a range of positions onto them, through the index buffer when there is one.
 * apply and restore resolve their range the same way and meet in mSaved, which apply fills from
 * last to first and restore empties from first to last. setColors has to come before apply, since
 * both colours are zero bytes until then.
 */
#include "map/QxAppliedPlaceColor.h"

#include "buffers/QxDataBuffer.h"
#include "map/QxPlaceColorDescriptor.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexCursor.h"
#include "renderer/QxVertexFormat.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <tuple>

namespace {

constexpr int mscColorType = 4;     // four unsigned bytes
constexpr int mscPositionType = 11; // three floats

// The vertices of a buffer that may be read and written: those its bytes hold, with a position of at least
// three floats and a colour of four bytes inside each vertex. Anything else counts as no vertex.
struct VertexAccess
{
    // A failed check on the format, data or position leaves mCount at 0 and both pointers null. An
    // unsuitable colour leaves just mColor null, so heights stay readable for getHeightRange.
    explicit VertexAccess(QxVertexCursor& cursor)
    {
        const QxVertexFormat* format = cursor.mBuffer->getFormat();
        QxDataBuffer* data = cursor.mBuffer->getData();
        const int stride = cursor.mStride;
        if (!format || !data || stride <= 0)
            return;
        const QxVertexFormat::Attribute* position = format->findAttribute(QxVertexFormat::ePosition, 0);
        if (!position || position->mType < mscPositionType || position->mType > mscPositionType + 1 ||
            position->mOffset < 0 || position->mOffset + 3 * int(sizeof(float)) > stride)
            return;
        mStride = stride;
        mPosition = cursor.mPosition;
        const QxVertexFormat::Attribute* color = format->findAttribute(QxVertexFormat::eColor, 0);
        if (color && color->mType == mscColorType && color->mOffset >= 0 && color->mOffset + 4 <= stride)
            mColor = cursor.mColorPtr;
        // Whole vertices that fit the bytes: 100 bytes at a stride of 24 hold 4, so a buffer that
        // declares 5 vertices counts 4. The result fits an int because it is no larger than the
        // declared count.
        const int64_t held = int64_t(data->getSize()) / stride;
        mCount = int(std::min<int64_t>(std::max(cursor.mBuffer->getNbVertices(), 0), held));
    }

    float z(int vertex) const
    {
        float value;
        // z is the third float of the position; memcpy is used because the address need not be
        // aligned for a float.
        std::memcpy(&value, mPosition + int64_t(vertex) * mStride + 2 * sizeof(float), sizeof(value));
        return value;
    }
    unsigned char* color(int vertex) const { return mColor + int64_t(vertex) * mStride; }

    int mStride = 0;
    unsigned char* mPosition = nullptr;
    unsigned char* mColor = nullptr;
    int mCount = 0;
};

// Maps a shape's positions to vertices: through the index buffer, or one to one without one.
class ShapeVertices
{
public:
    // For index elements of another size, or an index buffer without data, mUsable stays false and
    // the count 0, and the callers then write nothing.
    ShapeVertices(QxGeometry& geometry, QxVertexCursor& cursor) : mVertices(cursor)
    {
        QxIndexBuffer* indices = geometry.getIndexBuffer();
        if (!indices) {
            mCount = mVertices.mCount;
            mUsable = mVertices.mColor != nullptr;
            return;
        }
        mIndexSize = indices->getElementSize();
        QxDataBuffer* data = indices->getData();
        if ((mIndexSize != 1 && mIndexSize != 2) || !data || !data->getData())
            return;
        mIndices = data->getData();
        // Bounded by the bytes as well as by the declared count: 7 bytes of 2-byte indices hold 3.
        mCount =
            int(std::min<int64_t>(std::max(indices->getNbIndices(), 0), int64_t(data->getSize()) / mIndexSize));
        mUsable = mVertices.mColor != nullptr;
    }

    bool isUsable() const { return mUsable; }
    // How many positions the shape's geometry has: indices, or vertices without an index buffer.
    int getCount() const { return mCount; }
    // The vertex of a position in 0..getCount() - 1; -1 when the index names no vertex the buffer holds.
    int vertexAt(int position) const
    {
        int vertex = position;
        if (mIndices) {
            if (mIndexSize == 1) {
                vertex = mIndices[position];
            } else {
                uint16_t value;
                std::memcpy(&value, mIndices + int64_t(position) * 2, sizeof(value));
                vertex = value;
            }
        }
        return vertex < mVertices.mCount ? vertex : -1;
    }
    const VertexAccess& vertices() const { return mVertices; }

private:
    VertexAccess mVertices;
    const unsigned char* mIndices = nullptr;
    int mIndexSize = 0;
    int mCount = 0;
    bool mUsable = false;
};

// first..last resolved (-1: the start, the end) and clamped to 0..count - 1; false when it is empty.
bool resolveRange(int count, int& first, int& last)
{
    // With 10 elements, 4..-1 becomes 4..9 and -3..20 becomes 0..9. A count of 0 makes last -1,
    // which lies below the clamped first, so an empty shape is refused.
    if (last == -1 || last >= count)
        last = count - 1;
    first = std::max(first, 0);
    return first <= last;
}

uint8_t toByte(float component)
{
    // NaN fails both comparisons and ends at 0.
    const float clamped = component >= 0.0f ? std::min(component, 1.0f) : 0.0f;
    // Truncates: 0.5 gives 127, and 255 needs a component of 1 or more.
    return uint8_t(clamped * 255.0f);
}

QxAppliedPlaceColor::Rgba toBytes(const QxEngine::QxColor& color)
{
    return {toByte(color.mRed), toByte(color.mGreen), toByte(color.mBlue), toByte(color.mAlpha)};
}

} // namespace

std::pair<float, float> getHeightRange(QxVertexCursor& cursor, int first, int end)
{
    std::pair<float, float> range(std::numeric_limits<float>::max(), -std::numeric_limits<float>::max());
    const VertexAccess vertices(cursor);
    if (!vertices.mPosition)
        return range;
    for (int vertex = std::max(first, 0); vertex < std::min(end, vertices.mCount); ++vertex) {
        const float z = vertices.z(vertex);
        // A NaN height loses both comparisons, so the running lowest and highest stay as they are.
        range.first = std::min(range.first, z);
        range.second = std::max(range.second, z);
    }
    return range;
}

void QxAppliedPlaceColor::setColors(const QxMapModule::QxPlaceColorDescriptor& descriptor)
{
    mColor = toBytes(descriptor.mColor);
    mGroundColor = toBytes(descriptor.mGroundColor);
}

// Works in two passes, heights first and colours second, because whether a vertex takes the ground
// colour depends on the extent of the whole shape.
QxVertexBuffer* QxAppliedPlaceColor::apply(QxRenderBatch& batch, int first, int last, float groundAltitude,
                                           bool save)
{
    QxGeometry* geometry = batch.getGeometry();
    QxVertexBuffer* buffer = geometry ? geometry->getVertexBuffer() : nullptr;
    if (!buffer)
        return nullptr;
    QxVertexCursor cursor(buffer);
    const ShapeVertices shape(*geometry, cursor);
    if (!shape.isUsable() || !resolveRange(shape.getCount(), first, last))
        return nullptr;
    const VertexAccess& vertices = shape.vertices();

    float lowest = std::numeric_limits<float>::max();
    float highest = -std::numeric_limits<float>::max();
    if (geometry->getIndexBuffer()) {
        for (int position = first; position <= last; ++position) {
            const int vertex = shape.vertexAt(position);
            if (vertex < 0)
                continue;
            lowest = std::min(lowest, vertices.z(vertex));
            highest = std::max(highest, vertices.z(vertex));
        }
    } else {
        // Positions are vertices here, so the range is scanned directly; its end is exclusive,
        // hence last + 1.
        std::tie(lowest, highest) = getHeightRange(cursor, first, last + 1);
    }
    // If the loop skipped every index, the start values remain and their difference is negative,
    // which counts as flat.
    const bool raised = highest - lowest > 0.0f;

    if (save) {
        mSaved.clear();
        mSaved.reserve(size_t(last - first + 1));
    }
    // Going down also serves vertices shared by several positions. If positions 2 and 5 name one
    // vertex, 5 saves the original colour and 2 then saves the colour just written; restore writes
    // the entry of 2 first and that of 5 last, so the original colour wins.
    for (int position = last; position >= first; --position) {
        const int vertex = shape.vertexAt(position);
        // A skipped position still takes its place on the stack, so that restore keeps each colour on its
        // own position.
        Rgba previous{};
        if (vertex >= 0)
            std::memcpy(previous.data(), vertices.color(vertex), previous.size());
        if (save)
            mSaved.push_back(previous);
        if (vertex < 0)
            continue;
        // Strictly below: with a ground altitude of 0.5, a raised shape's vertex at 0 takes
        // mGroundColor, while those at 0.5 and 3 take mColor.
        const Rgba& color = raised && groundAltitude > vertices.z(vertex) ? mGroundColor : mColor;
        std::memcpy(vertices.color(vertex), color.data(), color.size());
    }
    return buffer;
}

QxVertexBuffer* QxAppliedPlaceColor::restore(QxRenderBatch& batch, int first, int last)
{
    // Taken out of mSaved before any check, so that the early returns leave nothing saved either.
    std::vector<Rgba> saved;
    saved.swap(mSaved);
    QxGeometry* geometry = batch.getGeometry();
    QxVertexBuffer* buffer = geometry ? geometry->getVertexBuffer() : nullptr;
    if (!buffer || saved.empty())
        return nullptr;
    QxVertexCursor cursor(buffer);
    const ShapeVertices shape(*geometry, cursor);
    if (!shape.isUsable() || !resolveRange(shape.getCount(), first, last))
        return nullptr;
    // The top entry belongs to the position where apply ended, its first, so the caller has to
    // pass the same first for colours and positions to match.
    for (int position = first; position <= last && !saved.empty(); ++position) {
        const int vertex = shape.vertexAt(position);
        if (vertex >= 0)
            std::memcpy(shape.vertices().color(vertex), saved.back().data(), saved.back().size());
        // Popped for a skipped vertex too, which uses up the placeholder that apply pushed for it.
        saved.pop_back();
    }
    return buffer;
}
