/*
 * Encodes and decodes a triangle mesh body in three codings: plain arrays, packed arrays of exact
 * values, and a lossy one that stores positions, normals and maps as scaled integers. A writer
 * emits tagged chunks in a fixed order, and its reader expects the same tags in that order. The
 * two packed readers first collect the packed arrays from the stream, inflate them together and
 * then take them one by one, so their take calls must follow the sequence of the read calls.
 * Decoded vertex data leaves through the context's views, which are allocated once the position
 * data has arrived. The lossy coding describes normals relative to directions derived from the
 * mesh, so its writer and reader share the helpers that restore positions and compute those
 * directions.
 */
#include "meshcodec/QxCTMMeshCoding.h"

#include "meshcodec/QxCTMContext.h"
#include "meshcodec/QxCTMInflater.h"
#include "meshcodec/QxCTMStream.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numeric>
#include <tuple>

using namespace QxCTM;

static_assert(std::endian::native == std::endian::little, "stream arrays are copied as they lie in memory");

namespace {

constexpr float kPi = 3.141592653589793f;

struct Vec3
{
    // The zero defaults matter: smoothNormals starts its sums from default-constructed vectors,
    // and a vertex no triangle uses keeps this zero.
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

Vec3 operator-(const Vec3& a, const Vec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// Right-handed: (1,0,0) x (0,1,0) gives (0,0,1). Swapping the arguments flips the sign, so the
// order used in smoothNormals and normalFrame is part of the coding.
Vec3 cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float length(const Vec3& a)
{
    return std::sqrt(dot(a, a));
}

// Vertex v of a packed xyz array. The index is not checked here, so callers must keep v below the
// array's vertex count.
Vec3 vertexAt(const float* values, size_t v)
{
    return {values[3 * v], values[3 * v + 1], values[3 * v + 2]};
}

// floor(value + 0.5) as an integer; false when it does not fit 32 bits (or is not a number), which the
// conversion must never be asked to do.
bool quantize(float value, int32_t& result)
{
    // The sum is formed in double, because in float the largest value below 0.5 plus 0.5 would
    // already round up to 1. Halves go upwards: 2.5 becomes 3 and -2.5 becomes -2.
    const double rounded = std::floor(double(value) + 0.5);
    // Written as a negated range test because comparisons with NaN are false, so NaN takes the
    // failing path along with values out of range. Both limits are exact in double; 2147483647 is
    // not in float.
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
        return false;
    result = static_cast<int32_t>(rounded);
    return true;
}

// ---- Triangles --------------------------------------------------------------------------------------------

// Each triangle rotated to start at its smallest index (winding kept), then sorted by first, then second
// index.
std::vector<uint32_t> rotateAndSort(const uint32_t* indices, size_t triangles)
{
    std::vector<uint32_t> rotated(3 * triangles);
    for (size_t t = 0; t < triangles; ++t) {
        uint32_t a = indices[3 * t], b = indices[3 * t + 1], c = indices[3 * t + 2];
        // The three indices move round in a circle, which keeps the winding: (7, 2, 5) becomes (2,
        // 5, 7). Exchanging two of them instead would turn the triangle's face over.
        if (b < a && b < c) {
            std::tie(a, b, c) = std::make_tuple(b, c, a);
        } else if (c < a && c < b) {
            std::tie(a, b, c) = std::make_tuple(c, a, b);
        }
        rotated[3 * t] = a;
        rotated[3 * t + 1] = b;
        rotated[3 * t + 2] = c;
    }
    // A permutation is sorted rather than the triples, so the comparison can fall back on a
    // triangle's original position.
    std::vector<uint32_t> order(triangles);
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](uint32_t l, uint32_t r) {
        if (rotated[3 * l] != rotated[3 * r])
            return rotated[3 * l] < rotated[3 * r];
        if (rotated[3 * l + 1] != rotated[3 * r + 1])
            return rotated[3 * l + 1] < rotated[3 * r + 1];
        // std::sort is not stable, so triangles that share their first two indices need this
        // tie-break to come out in a reproducible order. The third index plays no part.
        return l < r;
    });
    std::vector<uint32_t> sorted(3 * triangles);
    for (size_t t = 0; t < triangles; ++t)
        std::copy_n(&rotated[3 * size_t(order[t])], 3, &sorted[3 * t]);
    return sorted;
}

// Differences to the previous triangle, in 16-bit arithmetic when `mask` is 0xFFFF.
std::vector<uint32_t> deltaCode(const std::vector<uint32_t>& sorted, uint32_t mask)
{
    // The triangles (0,1,2), (0,2,3), (1,3,2) become (0,1,2), (0,1,3), (1,2,1). The sorting keeps
    // these numbers small, which helps the packing. Decoding does not depend on that: a negative
    // difference wraps around and the matching addition wraps back.
    std::vector<uint32_t> coded(sorted.size());
    for (size_t t = 0; t < sorted.size() / 3; ++t) {
        const uint32_t a = sorted[3 * t], b = sorted[3 * t + 1], c = sorted[3 * t + 2];
        if (t == 0) {
            coded[0] = a & mask;
            coded[1] = (b - a) & mask;
        } else {
            const uint32_t prevA = sorted[3 * t - 3], prevB = sorted[3 * t - 2];
            coded[3 * t] = (a - prevA) & mask;
            // Within a run of equal first indices the second ones ascend, so the previous
            // triangle's second index is the nearest reference. When the first index changes that
            // reference means nothing, and the triangle's own first index takes its place.
            coded[3 * t + 1] = (b - (a == prevA ? prevB : a)) & mask;
        }
        // The third index is not sorted, so it is coded against the first index of its own
        // triangle.
        coded[3 * t + 2] = (c - a) & mask;
    }
    return coded;
}

// Inverse of deltaCode, in place; `mask` must be the one used for coding. It has to run front to
// back, since a triangle is rebuilt from the decoded values of the one before it. After (0,2,3),
// the codes (1,2,1) give a = 1, b = 2 + 1 = 3 and c = 1 + 1 = 2.
void deltaDecode(std::vector<uint32_t>& values, uint32_t mask)
{
    for (size_t t = 0; t < values.size() / 3; ++t) {
        uint32_t& a = values[3 * t];
        uint32_t& b = values[3 * t + 1];
        uint32_t& c = values[3 * t + 2];
        if (t == 0) {
            a &= mask;
            b = (b + a) & mask;
        } else {
            const uint32_t prevA = values[3 * t - 3], prevB = values[3 * t - 2];
            // The first index must be restored before the next two lines use it: the choice of
            // reference for b and the sum for c both need the decoded value, not the code.
            a = (a + prevA) & mask;
            b = (b + (a == prevA ? prevB : a)) & mask;
        }
        c = (c + a) & mask;
    }
}

// ---- Chunk helpers ----------------------------------------------------------------------------------------

CTMenum readFloats(QxCTMStream& stream, std::vector<float>& values, size_t count)
{
    return stream.readArray(values, count) ? CTM_NONE : CTM_BAD_FORMAT;
}

// The packed arrays of a stream, read off it in stream order before any is inflated, so that all of them can
// inflate at once; then handed out in the same order. What stopped the reading stands after the last array
// read, so a load fails with the error it would meet reading and inflating one array after the other.
struct PackedReads
{
    std::vector<QxCTMPackedArray> mArrays;
    CTMenum mStop = CTM_NONE;
    // The number of arrays handed out so far, and so the position of the next one.
    size_t mTaken = 0;

    // Reads the n x k values of one chunk as a packed array and appends it, without inflating it.
    // The shape, width and sign flag must repeat what the writer passed for that chunk.
    CTMenum read(QxCTMStream& stream, size_t n, size_t k, int width, bool isSigned)
    {
        mArrays.emplace_back();
        const CTMenum error = stream.readPackedData(mArrays.back(), n, k, width, isSigned);
        // An array that could not be read is dropped again, so the inflater sees complete arrays
        // alone, and take reaches mStop exactly where this array would have stood.
        if (error)
            mArrays.pop_back();
        return error;
    }

    // The next array's values, or the error it met inflating, or (past the last array) the reading's.
    CTMenum take(std::vector<uint32_t>& values)
    {
        // Running out of arrays although the reading did not stop means that the caller takes more
        // arrays than it read, hence the internal error.
        if (mTaken == mArrays.size())
            return mStop ? mStop : CTM_INTERNAL_ERROR;
        QxCTMPackedArray& array = mArrays[mTaken++];
        if (array.mError)
            return array.mError;
        // The values are moved out, so the array's storage passes to the caller and an array can
        // be taken just once.
        values = std::move(array.mValues);
        return CTM_NONE;
    }
};

// Packs floats without loss by treating their bit patterns as 4-byte integers. `values` must hold
// n * k floats. The split into n and k is part of the coding: the reader has to ask for the same
// shape.
CTMenum writePackedFloats(QxCTMStream& stream, const float* values, size_t n, size_t k, unsigned level)
{
    std::vector<uint32_t> bits(n * k);
    std::memcpy(bits.data(), values, bits.size() * 4);
    return stream.writePacked(bits.data(), n, k, 4, false, level);
}

// Float values or their bit patterns.
template <class T> void putAll(QxCTMView& view, const std::vector<T>& values, int components)
{
    // The elements are passed on as raw memory, so a type of another size would shift the values
    // that follow it.
    static_assert(sizeof(T) == 4);
    // The vertex count comes from the vector's size: 12 values with 3 components are 4 vertices.
    // The view must already point at storage for that many.
    view.putAll(values.data(), values.size() / size_t(components), components);
}

bool writeFloatArray(QxCTMStream& stream, const float* values, size_t count)
{
    return stream.write(values, count * 4);
}

// ---- MG2 geometry -----------------------------------------------------------------------------------------

struct Grid
{
    float mMin[3] = {};
    float mMax[3] = {};
    // Must stay at least 1 on each axis: indexOf subtracts one from it, and originOf and
    // computeCellSizes divide by it. makeGrid rounds up to 1, and readMG2Chunks rejects 0.
    uint32_t mDivisions[3] = {1, 1, 1};
    float mCellSize[3] = {};

    // To be called once the box and the divisions are final. An axis along which the box is flat
    // gets the size 0, which indexOf treats separately.
    void computeCellSizes()
    {
        for (int a = 0; a < 3; ++a)
            mCellSize[a] = (mMax[a] - mMin[a]) / float(mDivisions[a]);
    }

    // The number of the cell that holds p, counting along x first, then y, then z. With 4 x 3 x 2
    // divisions, cell (1, 2, 1) is 1 + 4 * (2 + 3 * 1) = 21.
    uint32_t indexOf(const Vec3& p) const
    {
        const float coordinates[3] = {p.x, p.y, p.z};
        uint32_t cell[3] = {};
        for (int a = 0; a < 3; ++a) {
            // A flat axis has cell size 0; it stays at cell 0 instead of dividing by zero.
            if (mCellSize[a] > 0.0f) {
                const float f = std::floor((coordinates[a] - mMin[a]) / mCellSize[a]);
                // Compared before converting: NaN and values beyond 32 bits must not reach the conversion.
                const uint32_t whole = !(f > 0.0f) ? 0u : f >= 4294967295.0f ? ~0u : uint32_t(f);
                // A point on the upper face of the box would fall one cell too far. From 0 to 8 in
                // 4 divisions, the coordinate 8 gives 8 / 2 = 4, which is brought back to the last
                // cell, 3.
                cell[a] = std::min<uint32_t>(whole, mDivisions[a] - 1);
            }
        }
        return cell[0] + mDivisions[0] * (cell[1] + mDivisions[1] * cell[2]);
    }

    // The lower corner of a cell, undoing the numbering of indexOf: with 4 x 3 x 2 divisions, 21
    // gives x = 21 % 4 = 1, y = (21 / 4) % 3 = 2 and z = 21 / 12 = 1. An index past the last cell
    // yields a z beyond the box.
    Vec3 originOf(uint32_t index) const
    {
        const uint64_t g = index;
        const uint64_t cx = g % mDivisions[0];
        const uint64_t cy = (g / mDivisions[0]) % mDivisions[1];
        // The product of two 32-bit divisions may need more than 32 bits, hence the 64-bit
        // arithmetic.
        const uint64_t cz = g / (uint64_t(mDivisions[0]) * mDivisions[1]);
        return {mMin[0] + float(cx) * mCellSize[0], mMin[1] + float(cy) * mCellSize[1],
                mMin[2] + float(cz) * mCellSize[2]};
    }
};

// Positions from the integer coordinates (x as stored: absolute after a change of grid index, else a
// difference) and the running grid indices.
std::vector<float> restorePositions(const std::vector<uint32_t>& ints, const std::vector<uint32_t>& gridIndices,
                                    const Grid& grid, float precision)
{
    // The grid indices set the vertex count; `ints` must hold three values for each of them.
    const size_t count = gridIndices.size();
    std::vector<float> positions(3 * count);
    int32_t x = 0;
    // Vertices come cell by cell: a cell's origin (three divisions) is computed once per run of its vertices.
    Vec3 origin;
    for (size_t v = 0; v < count; ++v) {
        const uint32_t g = gridIndices[v];
        const uint32_t stored = ints[3 * v];
        // The first vertex has no predecessor to differ from, so it always counts as the start of
        // a cell.
        const bool newCell = v == 0 || g != gridIndices[v - 1];
        if (newCell)
            origin = grid.originOf(g);
        // The sum is formed in unsigned arithmetic, where wrapping is defined, and then read as
        // signed. With precision 0.5 and a cell origin at 10, the stored x values 3 and 2 of one
        // cell stand for 3 and 5, so the positions are 11.5 and 12.5.
        x = newCell ? int32_t(stored) : int32_t(uint32_t(x) + stored);
        positions[3 * v] = float(x) * precision + origin.x;
        // y and z are stored whole and need no running value, since within a cell the vertices are
        // sorted by x alone.
        positions[3 * v + 1] = float(int32_t(ints[3 * v + 1])) * precision + origin.y;
        positions[3 * v + 2] = float(int32_t(ints[3 * v + 2])) * precision + origin.z;
    }
    return positions;
}

// Per vertex the normalised sum of the unit normals of its triangles. Writer and reader must compute the
// very same floats, so both call this with the restored positions and the decoded triangle order.
std::vector<Vec3> smoothNormals(const std::vector<float>& positions, const std::vector<uint32_t>& indices)
{
    // The indices are used unchecked, so they must be below the vertex count; readMG2 verifies
    // that before it calls this.
    std::vector<Vec3> normals(positions.size() / 3);
    for (size_t t = 0; t < indices.size() / 3; ++t) {
        const Vec3 a = vertexAt(positions.data(), indices[3 * t]);
        const Vec3 b = vertexAt(positions.data(), indices[3 * t + 1]);
        const Vec3 c = vertexAt(positions.data(), indices[3 * t + 2]);
        Vec3 n = cross(b - a, c - a);
        const float len = length(n);
        // Scaling to unit length makes triangles count equally whatever their area. One with
        // practically no area keeps its near-zero vector, which adds next to nothing and avoids a
        // division by zero.
        if (len > 1e-10f)
            n = {n.x / len, n.y / len, n.z / len};
        for (int k = 0; k < 3; ++k) {
            Vec3& sum = normals[indices[3 * t + k]];
            sum = {sum.x + n.x, sum.y + n.y, sum.z + n.z};
        }
    }
    for (Vec3& n : normals) {
        const float len = length(n);
        // Stays as it is for a vertex without triangles, or where the normals of its triangles
        // cancel out; normalFrame then receives a vector near zero.
        if (len > 1e-10f)
            n = {n.x / len, n.y / len, n.z / len};
    }
    return normals;
}

// The frame (X, Y, Z = s) a normal is coded in.
void normalFrame(const Vec3& s, Vec3& x, Vec3& y, Vec3& z)
{
    // This vector is perpendicular to s for any s: in the dot product the terms -s.x*s.y and
    // s.x*s.y cancel, and so do -s.y*s.z and s.y*s.z. It needs no choice between cases, so writer
    // and reader arrive at the same axis.
    x = {-s.y, s.x - s.z, s.y};
    // The x and z components differ in sign alone, so one square counted twice covers both.
    const float len = std::sqrt(2.0f * x.x * x.x + x.y * x.y);
    // The vector vanishes when s is zero, or when s.y is 0 and s.x equals s.z. It then stays zero,
    // and y becomes zero with it, instead of dividing by zero.
    if (len > 1e-20f)
        x = {x.x / len, x.y / len, x.z / len};
    z = s;
    // Depends on the normalised x and on z, so it comes last. For s = (0,0,1) the axes are x =
    // (0,-1,0) and y = (1,0,0).
    y = cross(z, x);
}

} // namespace

namespace QxCTMMeshCoding {

// ---- RAW ----------------------------------------------------------------------------------------------------

CTMenum writeRAW(QxCTMContext& context, QxCTMStream& stream)
{
    // Writes the arrays unchanged. The results are chained with &&, so after the first failed
    // write nothing further reaches the stream, though the loops still run to their end. A
    // triangle takes 12 bytes, three 4-byte indices.
    const size_t v = context.mVertexCount;
    bool ok = stream.writeTag("INDX") && stream.write(context.mIndices, 12 * size_t(context.mTriangleCount)) &&
              stream.writeTag("VERT") && writeFloatArray(stream, context.mVertices, 3 * v);
    // The normals pointer decides here whether the chunk exists, while the reader goes by
    // mHasNormals; the two must agree or the tags no longer line up.
    if (ok && context.mNormals)
        ok = stream.writeTag("NORM") && writeFloatArray(stream, context.mNormals, 3 * v);
    for (const QxCTMMap& map : context.mUVMaps)
        ok = ok && stream.writeTag("TEXC") && stream.writeString(map.mName) && stream.writeString(map.mFileName) &&
             writeFloatArray(stream, map.mValues, 2 * v);
    for (const QxCTMMap& map : context.mAttribMaps)
        ok = ok && stream.writeTag("ATTR") && stream.writeString(map.mName) &&
             writeFloatArray(stream, map.mValues, 4 * v);
    return ok ? CTM_NONE : CTM_FILE_ERROR;
}

// The context must already carry the counts, mHasNormals and one entry per map, since these decide
// which chunks are expected. The raw indices are returned without a range check.
CTMenum readRAW(QxCTMContext& context, QxCTMStream& stream, std::vector<uint32_t>& indices)
{
    const size_t v = context.mVertexCount;
    if (!stream.readTag("INDX") || !stream.readArray(indices, 3 * size_t(context.mTriangleCount)))
        return CTM_BAD_FORMAT;

    std::vector<float> values;
    if (!stream.readTag("VERT"))
        return CTM_BAD_FORMAT;
    if (CTMenum error = readFloats(stream, values, 3 * v))
        return error;
    // Comes after the positions on purpose: a stream that merely claims a huge vertex count fails
    // in the read above, before storage for its vertex data is requested. The views below are
    // usable from here on.
    if (!context.allocateVertexData())
        return CTM_OUT_OF_MEMORY;
    putAll(context.mPositionView, values, 3);
    if (context.mHasNormals) {
        if (!stream.readTag("NORM"))
            return CTM_BAD_FORMAT;
        if (CTMenum error = readFloats(stream, values, 3 * v))
            return error;
        putAll(context.mNormalView, values, 3);
    }
    for (size_t m = 0; m < context.mUVMaps.size(); ++m) {
        QxCTMMap& map = context.mUVMaps[m];
        if (!stream.readTag("TEXC") || !stream.readString(map.mName) || !stream.readString(map.mFileName))
            return CTM_BAD_FORMAT;
        if (CTMenum error = readFloats(stream, values, 2 * v))
            return error;
        putAll(context.mUVViews[m], values, 2);
    }
    for (size_t m = 0; m < context.mAttribMaps.size(); ++m) {
        QxCTMMap& map = context.mAttribMaps[m];
        if (!stream.readTag("ATTR") || !stream.readString(map.mName))
            return CTM_BAD_FORMAT;
        if (CTMenum error = readFloats(stream, values, 4 * v))
            return error;
        putAll(context.mAttribViews[m], values, 4);
    }
    return CTM_NONE;
}

// ---- MG1 ----------------------------------------------------------------------------------------------------

CTMenum writeMG1(QxCTMContext& context, QxCTMStream& stream)
{
    // The mesh keeps its vertex order in this coding. Only the triangles are rotated and sorted,
    // so the vertex arrays and maps can be packed straight from the caller's memory.
    const size_t v = context.mVertexCount;
    const unsigned level = context.mLevel;
    const std::vector<uint32_t> coded =
        deltaCode(rotateAndSort(context.mIndices, context.mTriangleCount), 0xFFFFFFFFu);
    if (!stream.writeTag("INDX"))
        return CTM_FILE_ERROR;
    if (CTMenum error = stream.writePacked(coded.data(), context.mTriangleCount, 3, 4, false, level))
        return error;
    if (!stream.writeTag("VERT"))
        return CTM_FILE_ERROR;
    // Positions go out as 3 * v single values, while normals and maps are packed as v groups of
    // components. readMG1Chunks asks for the same shapes.
    if (CTMenum error = writePackedFloats(stream, context.mVertices, 3 * v, 1, level))
        return error;
    if (context.mNormals) {
        if (!stream.writeTag("NORM"))
            return CTM_FILE_ERROR;
        if (CTMenum error = writePackedFloats(stream, context.mNormals, v, 3, level))
            return error;
    }
    for (const QxCTMMap& map : context.mUVMaps) {
        if (!stream.writeTag("TEXC") || !stream.writeString(map.mName) || !stream.writeString(map.mFileName))
            return CTM_FILE_ERROR;
        if (CTMenum error = writePackedFloats(stream, map.mValues, v, 2, level))
            return error;
    }
    for (const QxCTMMap& map : context.mAttribMaps) {
        if (!stream.writeTag("ATTR") || !stream.writeString(map.mName))
            return CTM_FILE_ERROR;
        if (CTMenum error = writePackedFloats(stream, map.mValues, v, 4, level))
            return error;
    }
    return CTM_NONE;
}

namespace {

// The chunks of an MG1 body up to the first that cannot be read; the error that stopped it.
CTMenum readMG1Chunks(QxCTMContext& context, QxCTMStream& stream, PackedReads& reads)
{
    // The map names and file names are stored in the context along the way, while the numeric data
    // is merely collected in `reads`.
    const size_t v = context.mVertexCount;
    if (!stream.readTag("INDX"))
        return CTM_BAD_FORMAT;
    if (CTMenum error = reads.read(stream, context.mTriangleCount, 3, 4, false))
        return error;
    if (!stream.readTag("VERT"))
        return CTM_BAD_FORMAT;
    if (CTMenum error = reads.read(stream, 3 * v, 1, 4, false))
        return error;
    if (context.mHasNormals) {
        if (!stream.readTag("NORM"))
            return CTM_BAD_FORMAT;
        if (CTMenum error = reads.read(stream, v, 3, 4, false))
            return error;
    }
    for (QxCTMMap& map : context.mUVMaps) {
        if (!stream.readTag("TEXC") || !stream.readString(map.mName) || !stream.readString(map.mFileName))
            return CTM_BAD_FORMAT;
        if (CTMenum error = reads.read(stream, v, 2, 4, false))
            return error;
    }
    for (QxCTMMap& map : context.mAttribMaps) {
        if (!stream.readTag("ATTR") || !stream.readString(map.mName))
            return CTM_BAD_FORMAT;
        if (CTMenum error = reads.read(stream, v, 4, 4, false))
            return error;
    }
    return CTM_NONE;
}

} // namespace

CTMenum readMG1(QxCTMContext& context, QxCTMStream& stream, std::vector<uint32_t>& indices)
{
    PackedReads reads;
    reads.mStop = readMG1Chunks(context, stream, reads);
    // Inflated even if the reading stopped early: an array before that point may be corrupt, and
    // its error comes first in the stream and must be the one reported.
    QxCTMInflater::inflate(reads.mArrays);

    if (CTMenum error = reads.take(indices))
        return error;
    // The full mask, as in writeMG1; this coding has no 16-bit indices.
    deltaDecode(indices, 0xFFFFFFFFu);

    // The floats' bit patterns go to the views as they are.
    std::vector<uint32_t> values;
    if (CTMenum error = reads.take(values))
        return error;
    if (!context.allocateVertexData())
        return CTM_OUT_OF_MEMORY;
    // The positions were packed as single values but lie as x, y, z triples, so they can be handed
    // on three to a vertex.
    putAll(context.mPositionView, values, 3);
    if (context.mHasNormals) {
        if (CTMenum error = reads.take(values))
            return error;
        putAll(context.mNormalView, values, 3);
    }
    for (size_t m = 0; m < context.mUVMaps.size(); ++m) {
        if (CTMenum error = reads.take(values))
            return error;
        putAll(context.mUVViews[m], values, 2);
    }
    for (size_t m = 0; m < context.mAttribMaps.size(); ++m) {
        if (CTMenum error = reads.take(values))
            return error;
        putAll(context.mAttribViews[m], values, 4);
    }
    // A chunk that could not be read leaves one array too few, and the takes above would have
    // returned its error already, so a load that gets here ends with CTM_NONE.
    return reads.mStop;
}

// ---- MG2 ----------------------------------------------------------------------------------------------------

namespace {

// A map's values in vertex order `order`, quantised with its precision and coded as differences to the
// previous vertex; false when a value does not fit the precision.
bool codeMap(const float* values, int components, const std::vector<uint32_t>& order, float precision,
             std::vector<uint32_t>& coded)
{
    // A precision of 0 makes the scale infinite; quantize then refuses the products and the mesh
    // is rejected.
    const float scale = 1.0f / precision;
    coded.assign(order.size() * size_t(components), 0);
    std::vector<int32_t> previous(size_t(components), 0);
    for (size_t v = 0; v < order.size(); ++v) {
        for (int c = 0; c < components; ++c) {
            int32_t q = 0;
            // With precision 0.25 the values 1.0, 1.5 and 1.25 become 4, 6 and 5, and are stored
            // as 4, 2 and -1.
            if (!quantize(scale * values[size_t(order[v]) * size_t(components) + size_t(c)], q))
                return false;
            // Subtracted as unsigned numbers, because the difference of two 32-bit values may not
            // fit a signed one. readMap's addition wraps back to the right value.
            coded[v * size_t(components) + size_t(c)] = uint32_t(q) - uint32_t(previous[size_t(c)]);
            // Keeps the rounded value, not the original, so that rounding errors do not add up
            // along the map.
            previous[size_t(c)] = q;
        }
    }
    return true;
}

// Inverse of codeMap: running sums per component, multiplied by the precision. `count` and
// `components` must match the shape the array was read with, and `components` may be at most 4,
// the size of the running sums.
CTMenum readMap(PackedReads& reads, QxCTMView& view, size_t count, int components, float precision)
{
    std::vector<uint32_t> coded;
    if (CTMenum error = reads.take(coded))
        return error;
    // The running sums turn into floats in place, their bit patterns replacing the codes.
    uint32_t running[4] = {};
    for (size_t v = 0; v < count; ++v) {
        for (int c = 0; c < components; ++c) {
            uint32_t& slot = coded[v * size_t(components) + size_t(c)];
            // The code has to be added before the slot is overwritten below. The codes 4, 2 and -1
            // give the sums 4, 6 and 5, and with precision 0.25 the values 1.0, 1.5 and 1.25.
            running[c] += slot;
            const float value = float(int32_t(running[c])) * precision;
            std::memcpy(&slot, &value, 4);
        }
    }
    putAll(view, coded, components);
    return CTM_NONE;
}

// The vertices of an MG2 stream in the order it stores them: along the grid, then by x.
struct SortedVertices
{
    // The original vertex of each sorted one.
    std::vector<uint32_t> mOrder;
    // The sorted position of each original vertex.
    std::vector<uint32_t> mNewIndex;
    // The grid cell of each sorted vertex.
    std::vector<uint32_t> mGridIndices;
};

// The grid positions are coded against: the vertices' bounding box in about 100 cells per vertex, more of
// them along the longer sides, or 4 x 4 x 4 cells when the box is a point. False when the box's extent does
// not fit a float.
bool makeGrid(const float* vertices, size_t count, Grid& grid)
{
    // The first vertex seeds the box, so there must be at least one.
    for (int a = 0; a < 3; ++a)
        grid.mMin[a] = grid.mMax[a] = vertices[a];
    for (size_t v = 1; v < count; ++v) {
        for (int a = 0; a < 3; ++a) {
            grid.mMin[a] = std::min(grid.mMin[a], vertices[3 * v + size_t(a)]);
            grid.mMax[a] = std::max(grid.mMax[a], vertices[3 * v + size_t(a)]);
        }
    }
    const float extent[3] = {grid.mMax[0] - grid.mMin[0], grid.mMax[1] - grid.mMin[1],
                             grid.mMax[2] - grid.mMin[2]};
    const float sum = extent[0] + extent[1] + extent[2];
    // Finite coordinates can still span more than a float holds.
    if (!std::isfinite(sum))
        return false;
    if (sum > 1e-30f) {
        // The divisions share w in proportion to the box's sides. For 80 vertices w is the cube
        // root of 8000, about 20; sides of 4, 2 and 1 give 11.4, 5.7 and 2.9, rounded up to 12, 6
        // and 3 divisions.
        const float w = std::cbrt(100.0f * float(count));
        for (int a = 0; a < 3; ++a) {
            const float divisions = std::ceil(w * extent[a] / sum);
            // A flat side yields 0 divisions, which is raised to the minimum of 1.
            grid.mDivisions[a] = divisions < 1.0f ? 1u : uint32_t(divisions);
        }
    } else {
        grid.mDivisions[0] = grid.mDivisions[1] = grid.mDivisions[2] = 4;
    }
    // Last, since the sizes follow from the box and the divisions chosen above.
    grid.computeCellSizes();
    return true;
}

// Vertices sorted by grid cell, then by x, then by their original index.
SortedVertices sortAlongGrid(const float* vertices, size_t count, const Grid& grid)
{
    // The cells are worked out once up front; the comparison below would otherwise recompute them
    // many times for each vertex.
    std::vector<uint32_t> cells(count);
    for (size_t v = 0; v < count; ++v)
        cells[v] = grid.indexOf(vertexAt(vertices, v));
    SortedVertices sorted;
    sorted.mOrder.resize(count);
    std::iota(sorted.mOrder.begin(), sorted.mOrder.end(), 0u);
    std::sort(sorted.mOrder.begin(), sorted.mOrder.end(), [&](uint32_t l, uint32_t r) {
        // With the cell first, cell numbers ascend and their differences are never negative; with
        // x next, the x differences within a cell are small and not negative either.
        if (cells[l] != cells[r])
            return cells[l] < cells[r];
        if (vertices[3 * size_t(l)] != vertices[3 * size_t(r)])
            return vertices[3 * size_t(l)] < vertices[3 * size_t(r)];
        return l < r;
    });
    sorted.mNewIndex.resize(count);
    sorted.mGridIndices.resize(count);
    for (size_t v = 0; v < count; ++v) {
        // mNewIndex is the inverse of mOrder: the order {2, 0, 1} gives the new indices {1, 2, 0}.
        // Triangles are renumbered with the inverse, while normals and maps are fetched with the
        // order itself.
        sorted.mNewIndex[sorted.mOrder[v]] = uint32_t(v);
        sorted.mGridIndices[v] = cells[sorted.mOrder[v]];
    }
    return sorted;
}

// The sorted vertices as the VERT chunk stores them: integer coordinates relative to the origin of their
// cell, x as a difference to the previous vertex of the same cell; and the GIDX chunk: each grid index as a
// difference to the previous one. False when a coordinate does not fit the precision.
bool quantizePositions(const float* vertices, const SortedVertices& sorted, const Grid& grid, float precision,
                       std::vector<uint32_t>& ints, std::vector<uint32_t>& gridDeltas)
{
    const size_t count = sorted.mOrder.size();
    const float scale = 1.0f / precision;
    ints.assign(3 * count, 0);
    gridDeltas.assign(count, 0);
    int32_t previousX = 0;
    for (size_t v = 0; v < count; ++v) {
        const uint32_t g = sorted.mGridIndices[v];
        // Cells 5, 5, 9 are stored as 5, 0, 4.
        gridDeltas[v] = v == 0 ? g : g - sorted.mGridIndices[v - 1];
        const Vec3 origin = grid.originOf(g);
        const Vec3 p = vertexAt(vertices, sorted.mOrder[v]);
        int32_t d[3] = {};
        // Measured from the cell's corner, which keeps the numbers small. With precision 0.5 and
        // the corner at 10, x = 11.4 gives 2.8 and rounds to 3, and x = 12.6 gives 5.2 and rounds
        // to 5.
        if (!quantize(scale * (p.x - origin.x), d[0]) || !quantize(scale * (p.y - origin.y), d[1]) ||
            !quantize(scale * (p.z - origin.z), d[2]))
            return false;
        const bool sameCell = v > 0 && g == sorted.mGridIndices[v - 1];
        // Must use the same test for a new cell as restorePositions, or the reader would add where
        // it should start afresh. The 3 and 5 above are stored as 3 and 2.
        ints[3 * v] = sameCell ? uint32_t(d[0]) - uint32_t(previousX) : uint32_t(d[0]);
        ints[3 * v + 1] = uint32_t(d[1]);
        ints[3 * v + 2] = uint32_t(d[2]);
        previousX = d[0];
    }
    return true;
}

// The triangles over the sorted vertices, rotated and sorted as the INDX chunk stores them.
std::vector<uint32_t> sortTriangles(const uint32_t* indices, size_t triangles,
                                    const std::vector<uint32_t>& newIndex)
{
    // Renumbering comes before rotating and sorting, as both compare the new indices. The original
    // indices must be below the vertex count.
    std::vector<uint32_t> renumbered(3 * triangles);
    for (size_t i = 0; i < renumbered.size(); ++i)
        renumbered[i] = newIndex[indices[i]];
    return rotateAndSort(renumbered.data(), triangles);
}

// The NORM chunk: each sorted vertex's normal as magnitude, then the angles phi and theta in the frame of
// the smooth normal the reader will compute from the restored positions and the sorted triangles. False
// when a code does not fit 32 bits.
bool codeNormals(const QxCTMContext& context, const SortedVertices& sorted, const Grid& grid,
                 const std::vector<uint32_t>& ints, const std::vector<uint32_t>& triangles,
                 std::vector<uint32_t>& codes)
{
    const size_t count = sorted.mOrder.size();
    // The reader never sees the original positions, so the smooth normals are built from what it
    // will restore, rounding included. Using the originals would give slightly different frames
    // and turn the decoded normals.
    const std::vector<float> restored =
        restorePositions(ints, sorted.mGridIndices, grid, context.mVertexPrecision);
    const std::vector<Vec3> smooth = smoothNormals(restored, triangles);
    const float normalScale = 1.0f / context.mNormalPrecision;
    codes.assign(3 * count, 0);
    for (size_t v = 0; v < count; ++v) {
        Vec3 n = vertexAt(context.mNormals, sorted.mOrder[v]);
        float magnitude = length(n);
        // Keeps the division below away from zero for a normal without length.
        if (magnitude < 1e-10f)
            magnitude = 1.0f;
        // A normal that points away from the smooth one is stored as its opposite with a negative
        // magnitude. The direction left to code is then at most a quarter turn from the smooth
        // normal; multiplying by the magnitude in the reader turns it back.
        if (dot(n, smooth[v]) < 0.0f)
            magnitude = -magnitude;
        int32_t magnitudeCode = 0;
        if (!quantize(magnitude * normalScale, magnitudeCode))
            return false;
        n = {n.x / magnitude, n.y / magnitude, n.z / magnitude};
        Vec3 x, y, z;
        normalFrame(smooth[v], x, y, z);
        const Vec3 d = {dot(x, n), dot(y, n), dot(z, n)};
        // Rounding can push the dot product slightly past 1 or below -1, where acos has no result.
        const float phi = d.z >= 1.0f ? 0.0f : std::acos(std::max(d.z, -1.0f));
        const float theta = std::atan2(d.y, d.x);
        int32_t phiCode = 0;
        int32_t thetaCode = 0;
        // A quarter turn is divided into 1 / precision steps: with 1/256, phi = pi/4 gets the code
        // 128.
        if (!quantize(phi * normalScale / (0.5f * kPi), phiCode))
            return false;
        // The further the normal leans from the smooth one, the larger the circle theta runs on
        // and the more steps it gets: phiCode of them, but four at the least. At phiCode 0 theta
        // has no effect and is stored as 0. With phiCode 128, theta = 0 gives pi * 128 / (2 pi) =
        // 64.
        const float thetaScale = phiCode == 0 ? 0.0f : (phiCode <= 4 ? 2.0f / kPi : float(phiCode) / (2.0f * kPi));
        if (!quantize((theta + kPi) * thetaScale, thetaCode))
            return false;
        codes[3 * v] = uint32_t(magnitudeCode);
        codes[3 * v + 1] = uint32_t(phiCode);
        codes[3 * v + 2] = uint32_t(thetaCode);
    }
    return true;
}

// The MG2H chunk: precisions and grid.
bool writeGridHeader(QxCTMStream& stream, const QxCTMContext& context, const Grid& grid)
{
    // The cell sizes are not stored: the reader derives them from the same box and divisions with
    // computeCellSizes and so gets the same cell corners.
    bool ok = stream.writeTag("MG2H") && stream.writeFloat(context.mVertexPrecision) &&
              stream.writeFloat(context.mNormalPrecision);
    for (int a = 0; a < 3; ++a)
        ok = ok && stream.writeFloat(grid.mMin[a]);
    for (int a = 0; a < 3; ++a)
        ok = ok && stream.writeFloat(grid.mMax[a]);
    for (int a = 0; a < 3; ++a)
        ok = ok && stream.writeUInt(grid.mDivisions[a]);
    return ok;
}

// A tag, then packed data.
CTMenum writePackedChunk(QxCTMStream& stream, const char* tag, const std::vector<uint32_t>& values, size_t n,
                         size_t k, int width, bool isSigned, unsigned level)
{
    if (!stream.writeTag(tag))
        return CTM_FILE_ERROR;
    return stream.writePacked(values.data(), n, k, width, isSigned, level);
}

// The TEXC and ATTR chunks, each map's values in the sorted vertex order.
CTMenum writeMaps(const QxCTMContext& context, QxCTMStream& stream, const std::vector<uint32_t>& order)
{
    const size_t count = order.size();
    std::vector<uint32_t> codes;
    for (const QxCTMMap& map : context.mUVMaps) {
        // Coded before the tag is written, so a map whose values do not fit fails without leaving
        // a started chunk of its own.
        if (!codeMap(map.mValues, 2, order, map.mPrecision, codes))
            return CTM_INVALID_MESH;
        if (!stream.writeTag("TEXC") || !stream.writeString(map.mName) || !stream.writeString(map.mFileName) ||
            !stream.writeFloat(map.mPrecision))
            return CTM_FILE_ERROR;
        // Marked as signed, unlike the other chunks: neighbours in the sorted order may differ
        // either way in their map values. readMG2Chunks passes the same flag.
        if (CTMenum error = stream.writePacked(codes.data(), count, 2, 4, true, context.mLevel))
            return error;
    }
    for (const QxCTMMap& map : context.mAttribMaps) {
        if (!codeMap(map.mValues, 4, order, map.mPrecision, codes))
            return CTM_INVALID_MESH;
        if (!stream.writeTag("ATTR") || !stream.writeString(map.mName) || !stream.writeFloat(map.mPrecision))
            return CTM_FILE_ERROR;
        if (CTMenum error = stream.writePacked(codes.data(), count, 4, 4, true, context.mLevel))
            return error;
    }
    return CTM_NONE;
}

} // namespace

// Vertices are written in sorted order, not the caller's, so a mesh read back has its vertices
// renumbered, with triangles, normals and maps following suit. Positions are checked before the
// first chunk goes out, while normals and maps are coded later and can still fail with chunks
// already written.
CTMenum writeMG2(QxCTMContext& context, QxCTMStream& stream, bool shortIndices)
{
    const size_t count = context.mVertexCount;
    const unsigned level = context.mLevel;
    Grid grid;
    if (!makeGrid(context.mVertices, count, grid))
        return CTM_INVALID_MESH;
    const SortedVertices sorted = sortAlongGrid(context.mVertices, count, grid);
    std::vector<uint32_t> ints;
    std::vector<uint32_t> gridDeltas;
    if (!quantizePositions(context.mVertices, sorted, grid, context.mVertexPrecision, ints, gridDeltas))
        return CTM_INVALID_MESH;
    // Kept in plain form beside the coded version, because codeNormals needs the triangles in the
    // very order the reader will decode: float sums depend on the order of adding.
    const std::vector<uint32_t> triangles =
        sortTriangles(context.mIndices, context.mTriangleCount, sorted.mNewIndex);
    // With 16-bit indices the differences wrap at 65536, which identifies an index only while the
    // mesh has no more than 65536 vertices; the caller must make sure of that.
    const std::vector<uint32_t> coded = deltaCode(triangles, shortIndices ? 0xFFFFu : 0xFFFFFFFFu);

    if (!writeGridHeader(stream, context, grid))
        return CTM_FILE_ERROR;
    if (CTMenum error = writePackedChunk(stream, "VERT", ints, count, 3, 4, false, level))
        return error;
    if (CTMenum error = writePackedChunk(stream, "GIDX", gridDeltas, count, 1, 4, false, level))
        return error;
    if (CTMenum error =
            writePackedChunk(stream, "INDX", coded, context.mTriangleCount, 3, shortIndices ? 2 : 4, false, level))
        return error;
    if (context.mNormals) {
        std::vector<uint32_t> codes;
        if (!codeNormals(context, sorted, grid, ints, triangles, codes))
            return CTM_INVALID_MESH;
        if (CTMenum error = writePackedChunk(stream, "NORM", codes, count, 3, 4, false, level))
            return error;
    }
    return writeMaps(context, stream, sorted.mOrder);
}

namespace {

// The header and chunks of an MG2 body up to the first that cannot be read; the error that stopped it.
CTMenum readMG2Chunks(QxCTMContext& context, QxCTMStream& stream, bool shortIndices, Grid& grid,
                      PackedReads& reads)
{
    // The precisions found in the header replace those in the context; readMG2 decodes with them.
    const size_t count = context.mVertexCount;
    bool ok = stream.readTag("MG2H") && stream.readFloat(context.mVertexPrecision) &&
              stream.readFloat(context.mNormalPrecision);
    for (int a = 0; a < 3; ++a)
        ok = ok && stream.readFloat(grid.mMin[a]);
    for (int a = 0; a < 3; ++a)
        ok = ok && stream.readFloat(grid.mMax[a]);
    // The comparison of minimum and maximum also fails for NaN, so a box with such a bound is
    // refused.
    for (int a = 0; a < 3; ++a)
        ok = ok && stream.readUInt(grid.mDivisions[a]) && grid.mDivisions[a] >= 1 && grid.mMin[a] <= grid.mMax[a];
    // Negated comparisons again, so that NaN is turned down together with zero and negative
    // precisions.
    if (!ok || !(context.mVertexPrecision > 0.0f) || !(context.mNormalPrecision > 0.0f))
        return CTM_BAD_FORMAT;
    // restorePositions relies on the cell sizes, so they have to be ready before the body is
    // decoded.
    grid.computeCellSizes();

    if (!stream.readTag("VERT"))
        return CTM_BAD_FORMAT;
    if (CTMenum error = reads.read(stream, count, 3, 4, false))
        return error;
    if (!stream.readTag("GIDX"))
        return CTM_BAD_FORMAT;
    if (CTMenum error = reads.read(stream, count, 1, 4, false))
        return error;
    if (!stream.readTag("INDX"))
        return CTM_BAD_FORMAT;
    // The width must match the one the writer chose; the stream's header chunk read here does not
    // record it, so the caller passes `shortIndices`.
    if (CTMenum error = reads.read(stream, context.mTriangleCount, 3, shortIndices ? 2 : 4, false))
        return error;
    if (context.mHasNormals) {
        if (!stream.readTag("NORM"))
            return CTM_BAD_FORMAT;
        if (CTMenum error = reads.read(stream, count, 3, 4, false))
            return error;
    }
    for (QxCTMMap& map : context.mUVMaps) {
        if (!stream.readTag("TEXC") || !stream.readString(map.mName) || !stream.readString(map.mFileName) ||
            !stream.readFloat(map.mPrecision) || !(map.mPrecision > 0.0f))
            return CTM_BAD_FORMAT;
        if (CTMenum error = reads.read(stream, count, 2, 4, true))
            return error;
    }
    for (QxCTMMap& map : context.mAttribMaps) {
        if (!stream.readTag("ATTR") || !stream.readString(map.mName) || !stream.readFloat(map.mPrecision) ||
            !(map.mPrecision > 0.0f))
            return CTM_BAD_FORMAT;
        if (CTMenum error = reads.read(stream, count, 4, 4, true))
            return error;
    }
    return CTM_NONE;
}

} // namespace

// Rebuilds the mesh in the stream's vertex order. The sequence is forced by the normals: they need
// the restored positions and the decoded, checked triangles before a single one can be computed.
CTMenum readMG2(QxCTMContext& context, QxCTMStream& stream, std::vector<uint32_t>& indices, bool shortIndices)
{
    const size_t count = context.mVertexCount;
    Grid grid;
    PackedReads reads;
    reads.mStop = readMG2Chunks(context, stream, shortIndices, grid, reads);
    QxCTMInflater::inflate(reads.mArrays);

    std::vector<uint32_t> ints;
    std::vector<uint32_t> gridIndices;
    if (CTMenum error = reads.take(ints))
        return error;
    if (CTMenum error = reads.take(gridIndices))
        return error;
    // Turns the differences back into cell numbers: 5, 0, 4 becomes 5, 5, 9.
    for (size_t v = 1; v < count; ++v)
        gridIndices[v] += gridIndices[v - 1];
    if (!context.allocateVertexData())
        return CTM_OUT_OF_MEMORY;
    const std::vector<float> positions = restorePositions(ints, gridIndices, grid, context.mVertexPrecision);
    ints = {};
    gridIndices = {};
    // The packed copy stays alive after this, because smoothNormals needs plain triples while the
    // view may write into interleaved records.
    putAll(context.mPositionView, positions, 3);

    if (CTMenum error = reads.take(indices))
        return error;
    // The mask must be the writer's. For 16-bit indices it also brings wrapped sums back into
    // range.
    deltaDecode(indices, shortIndices ? 0xFFFFu : 0xFFFFFFFFu);
    // The smooth normals below index the positions with these.
    for (uint32_t index : indices) {
        if (index >= count)
            return CTM_INVALID_MESH;
    }

    if (context.mHasNormals) {
        std::vector<uint32_t> codes;
        if (CTMenum error = reads.take(codes))
            return error;
        const std::vector<Vec3> smooth = smoothNormals(positions, indices);
        const float precision = context.mNormalPrecision;
        for (size_t v = 0; v < count; ++v) {
            // Read as signed: a negative magnitude marks a normal that pointed away from the
            // smooth one.
            const float magnitude = float(int32_t(codes[3 * v])) * precision;
            const uint32_t phiCode = codes[3 * v + 1];
            const float phi = float(phiCode) * (0.5f * kPi) * precision;
            // The reciprocal of the writer's scale for the same phiCode, which is why phiCode is
            // read first. With phiCode 128 and theta code 64, theta is 64 * 2 pi / 128 - pi = 0.
            const float thetaScale =
                phiCode == 0 ? 0.0f : (phiCode <= 4 ? 0.5f * kPi : (2.0f * kPi) / float(phiCode));
            const float theta = float(codes[3 * v + 2]) * thetaScale - kPi;
            // The direction within the frame, from its two angles. At phi = 0 it is (0, 0, 1), the
            // smooth normal itself.
            const Vec3 d = {std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta), std::cos(phi)};
            Vec3 x, y, z;
            normalFrame(smooth[v], x, y, z);
            // Goes from the frame back to mesh coordinates by summing the axes weighted with d,
            // the reverse of the writer's three dot products.
            const float normal[3] = {(x.x * d.x + y.x * d.y + z.x * d.z) * magnitude,
                                     (x.y * d.x + y.y * d.y + z.y * d.z) * magnitude,
                                     (x.z * d.x + y.z * d.y + z.z * d.z) * magnitude};
            context.mNormalView.put(v, normal, 3);
        }
    }

    for (size_t m = 0; m < context.mUVMaps.size(); ++m) {
        // Maps come last, as in the stream, and each is scaled with the precision read from its
        // own chunk.
        if (CTMenum error = readMap(reads, context.mUVViews[m], count, 2, context.mUVMaps[m].mPrecision))
            return error;
    }
    for (size_t m = 0; m < context.mAttribMaps.size(); ++m) {
        if (CTMenum error = readMap(reads, context.mAttribViews[m], count, 4, context.mAttribMaps[m].mPrecision))
            return error;
    }
    return reads.mStop;
}

} // namespace QxCTMMeshCoding
