/*
 * Holds a context's decoded mesh and hands it out either as separate float arrays or as
 * interleaved records. allocateVertexData takes the vertex count, the normals flag and the map
 * lists, which must be set by then, sizes the storage and points one view at each component.
 * Vertex values then go in through the views, so the writer need not know which layout is in use,
 * and a view remembers any NaN or infinity it was given. finishLoad checks the indices and those
 * flags before it stores the index list or expands the records. releaseMesh undoes it all, letting
 * go of arrays that the caller has taken over instead of freeing them.
 */
#include "meshcodec/QxCTMContext.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

using namespace QxCTM;

namespace {

// Returns null both when the size exceeds 32 bits and when memory runs out, so callers need a
// single check. With 36-byte records the limit is 119,304,647 vertices.
unsigned char* allocateBytes(QxCTMBytes& bytes, uint64_t size)
{
    // Interleaved arrays travel on as one data buffer, whose size is 32-bit.
    if (size > std::numeric_limits<uint32_t>::max())
        return nullptr;
    // An empty array still gets one byte, so that null means failure and not an empty mesh.
    bytes.reset(new (std::nothrow) unsigned char[size > 0 ? size : 1]);
    return bytes.get();
}

// Truncates instead of rounding: 0.5 gives 127.5 and is stored as 127.
unsigned char toByte(float value)
{
    // Compared before converting: a value out of the byte range (or NaN) must not reach the conversion.
    const float scaled = value * 255.0f;
    // Written as a negated comparison because NaN compares false with everything and so also ends
    // up as 0.
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<unsigned char>(scaled);
}

} // namespace

// Writes one vertex's component. The finite test looks at the floats before any byte conversion,
// since clamping would turn a NaN or infinity into an ordinary byte and finishLoad could no longer
// refuse it.
void QxCTMView::put(size_t v, const float* values, int count)
{
    unsigned char* at = mBase + v * mStride;
    for (int c = 0; c < count; ++c)
        mNonFinite = mNonFinite || !std::isfinite(values[c]);
    if (mBytes) {
        for (int c = 0; c < count; ++c)
            at[c] = toByte(values[c]);
    } else {
        std::memcpy(at, values, sizeof(float) * size_t(count));
    }
}

namespace {

// Every vertex's `Components` floats into records `stride` bytes apart.
template <size_t Components>
void scatter(unsigned char* base, size_t stride, const unsigned char* source, size_t vertices)
{
    // With 3 components and a stride of 32, vertex 2 is read from byte 24 and written at byte 64.
    for (size_t v = 0; v < vertices; ++v)
        std::memcpy(base + v * stride, source + v * Components * 4, Components * 4);
}

} // namespace

// Writes the component for the vertices from 0 on, out of tightly packed floats. The source is
// read through memcpy, so it may have any alignment.
void QxCTMView::putAll(const void* values, size_t vertices, int components)
{
    const auto* source = static_cast<const unsigned char*>(values);
    const size_t count = vertices * size_t(components);
    if (count == 0)
        return;
    // A float is not finite when its exponent bits are all set; tested on the bits so the loop vectorises.
    bool nonFinite = false;
    for (size_t i = 0; i < count; ++i) {
        uint32_t bits = 0;
        std::memcpy(&bits, source + 4 * i, 4);
        nonFinite |= (bits & 0x7F800000u) == 0x7F800000u;
    }
    // Combined with the earlier state, so a later clean block does not clear the flag.
    mNonFinite = mNonFinite || nonFinite;

    if (mBytes) {
        for (size_t v = 0; v < vertices; ++v) {
            for (int c = 0; c < components; ++c) {
                float value = 0.0f;
                std::memcpy(&value, source + 4 * (v * size_t(components) + size_t(c)), 4);
                mBase[v * mStride + size_t(c)] = toByte(value);
            }
        }
    } else if (mStride == 4 * size_t(components)) {
        // The records hold nothing but this component, so source and target have the same layout
        // and one copy does.
        std::memcpy(mBase, source, 4 * count);
    } else if (components == 2) {
        scatter<2>(mBase, mStride, source, vertices);
    } else if (components == 3) {
        scatter<3>(mBase, mStride, source, vertices);
    } else if (components == 4) {
        scatter<4>(mBase, mStride, source, vertices);
    } else {
        for (size_t v = 0; v < vertices; ++v)
            std::memcpy(mBase + v * mStride, source + 4 * v * size_t(components), 4 * size_t(components));
    }
}

// Reads a component back as floats. For byte storage the result is the quantised value: 0.5 was
// stored as 127 and returns as about 0.498.
void QxCTMView::get(size_t v, float* values, int count) const
{
    const unsigned char* at = mBase + v * mStride;
    if (mBytes) {
        for (int c = 0; c < count; ++c)
            values[c] = at[c] / 255.0f;
    } else {
        std::memcpy(values, at, sizeof(float) * size_t(count));
    }
}

// Drops the mesh and its views but leaves the interleaving and index settings alone, so they still
// apply to the next load.
void QxCTMContext::releaseMesh()
{
    mVertexCount = 0;
    mTriangleCount = 0;
    mHasNormals = false;
    mVertices = nullptr;
    mNormals = nullptr;
    mIndices = nullptr;
    mOwnedVertices = {};
    mOwnedNormals = {};
    mOwnedIndices = {};
    mUVMaps.clear();
    mAttribMaps.clear();
    mPositionView = {};
    mNormalView = {};
    mUVViews.clear();
    mAttribViews.clear();
    // release() gives up the pointer without freeing it. The resets below then find nothing to
    // delete, and the caller's arrays stay valid.
    if (mArraysTaken) {
        (void)mInterleaved.release();
        if (mIndexed)
            (void)mIndexBytes.release();
    }
    mInterleaved.reset();
    mIndexBytes.reset();
    mArraysTaken = false;
}

// Must agree with the offsets that allocateVertexData hands out. Normals, one UV map and one
// attribute map take 12 + 12 + 8 + 4 = 36 bytes with byte attributes, or 48 with float attributes.
size_t QxCTMContext::getInterleavedStride() const
{
    const size_t attribSize = mAttribType == CTM_INTERLEAVE_ATTRIB_FLOATS ? 16 : 4;
    return 12 + (mHasNormals ? 12 : 0) + 8 * mUVMaps.size() + attribSize * mAttribMaps.size();
}

bool QxCTMContext::allocateVertexData()
{
    const size_t v = mVertexCount;
    mUVViews.assign(mUVMaps.size(), {});
    mAttribViews.assign(mAttribMaps.size(), {});
    if (!isInterleaved()) {
        try {
            mOwnedVertices.assign(3 * v, 0.0f);
            mOwnedNormals.assign(mHasNormals ? 3 * v : 0, 0.0f);
            for (QxCTMMap& map : mUVMaps)
                map.mOwned.assign(2 * v, 0.0f);
            for (QxCTMMap& map : mAttribMaps)
                map.mOwned.assign(4 * v, 0.0f);
        } catch (const std::bad_alloc&) {
            return false;
        }
        // Pointers and views are taken only once the vectors have their final size, because a
        // later assign could move the storage.
        mVertices = mOwnedVertices.data();
        mNormals = mHasNormals ? mOwnedNormals.data() : nullptr;
        mPositionView = {reinterpret_cast<unsigned char*>(mOwnedVertices.data()), 12};
        mNormalView = {reinterpret_cast<unsigned char*>(mOwnedNormals.data()), 12};
        for (size_t m = 0; m < mUVMaps.size(); ++m) {
            mUVMaps[m].mValues = mUVMaps[m].mOwned.data();
            mUVViews[m] = {reinterpret_cast<unsigned char*>(mUVMaps[m].mOwned.data()), 8};
        }
        for (size_t m = 0; m < mAttribMaps.size(); ++m) {
            mAttribMaps[m].mValues = mAttribMaps[m].mOwned.data();
            mAttribViews[m] = {reinterpret_cast<unsigned char*>(mAttribMaps[m].mOwned.data()), 16};
        }
        return true;
    }

    const size_t stride = getInterleavedStride();
    unsigned char* base = allocateBytes(mInterleaved, uint64_t(v) * stride);
    if (!base)
        return false;
    // Anything that is not written afterwards reads as zero, as in the separate arrays.
    std::memset(base, 0, v * stride);
    const bool attribBytes = mAttribType == CTM_INTERLEAVE_ATTRIB_BYTES;
    const size_t attribSize = attribBytes ? 4 : 16;
    size_t offset = 0;
    mPositionView = {base, stride};
    offset += 12;
    if (mHasNormals) {
        mNormalView = {base + offset, stride};
        offset += 12;
    }
    auto placeUVs = [&] {
        for (QxCTMView& view : mUVViews) {
            view = {base + offset, stride};
            offset += 8;
        }
    };
    // For a 36-byte record with normals and one map of each kind, attributes first puts the
    // attribute bytes at 24 and the UVs at 28; UV first puts them at 32 and 24.
    auto placeAttribs = [&] {
        for (QxCTMView& view : mAttribViews) {
            view = {base + offset, stride, attribBytes};
            offset += attribSize;
        }
    };
    if (mInterleavingOrder == CTM_INTERLEAVE_UV_FIRST) {
        placeUVs();
        placeAttribs();
    } else {
        placeAttribs();
        placeUVs();
    }
    return true;
}

// Runs after the vertex data has been written through the views. In the separate layout it takes
// over the contents of `indices`, so the caller must not rely on them afterwards.
CTMenum QxCTMContext::finishLoad(std::vector<uint32_t>& indices)
{
    // Comes first because the de-indexing below uses each index as an offset into the records.
    // With 4 vertices, index 3 passes and index 4 is refused.
    for (uint32_t index : indices) {
        if (index >= mVertexCount)
            return CTM_INVALID_MESH;
    }
    bool nonFinite = mPositionView.mNonFinite || mNormalView.mNonFinite;
    for (const QxCTMView& view : mUVViews)
        nonFinite = nonFinite || view.mNonFinite;
    for (const QxCTMView& view : mAttribViews)
        nonFinite = nonFinite || view.mNonFinite;
    if (nonFinite)
        return CTM_INVALID_MESH;

    if (!isInterleaved()) {
        mOwnedIndices = std::move(indices);
        mIndices = mOwnedIndices.data();
        return CTM_NONE;
    }

    const size_t stride = getInterleavedStride();
    const size_t corners = indices.size();
    if (!mIndexed) {
        // One record per triangle corner, copied from the decoded vertex it refers to.
        QxCTMBytes perCorner;
        // Two triangles sharing an edge go from 4 records to 6. Both arrays exist until the copy
        // is done, since the old one is the source.
        unsigned char* target = allocateBytes(perCorner, uint64_t(corners) * stride);
        if (!target)
            return CTM_OUT_OF_MEMORY;
        for (size_t c = 0; c < corners; ++c)
            std::memcpy(target + c * stride, mInterleaved.get() + size_t(indices[c]) * stride, stride);
        mInterleaved = std::move(perCorner);
    } else if (deliversShortIndices()) {
        unsigned char* target = allocateBytes(mIndexBytes, uint64_t(corners) * 2);
        if (!target)
            return CTM_OUT_OF_MEMORY;
        for (size_t c = 0; c < corners; ++c) {
            // 65,535 is the largest index this conversion preserves.
            const uint16_t index = static_cast<uint16_t>(indices[c]);
            std::memcpy(target + 2 * c, &index, 2);
        }
    } else {
        unsigned char* target = allocateBytes(mIndexBytes, uint64_t(corners) * 4);
        if (!target)
            return CTM_OUT_OF_MEMORY;
        std::memcpy(target, indices.data(), corners * 4);
    }
    // The views pointed into the per-vertex records, which a de-indexed load has just replaced.
    mPositionView = {};
    mNormalView = {};
    mUVViews.assign(mUVViews.size(), {});
    mAttribViews.assign(mAttribViews.size(), {});
    // Set last, once nothing can fail any more: on the error returns above, the arrays still
    // belong to the context and releaseMesh frees them.
    mArraysTaken = mKeepInterleaved;
    return CTM_NONE;
}
