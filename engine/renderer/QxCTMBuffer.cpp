/*
 * Turns a vertex and index buffer pair into one compressed CTM stream, and such a stream back into
 * buffers. The encoding constructor unpacks vertices into separate float arrays and indices into
 * 32-bit ones, hands them to an export context and keeps the stream as a byte array. load() goes
 * the other way: it keeps the given bytes, decodes them through a bounds-checked reader and wraps
 * the interleaved records and 16-bit indices in new buffers. Neither reports failure: the encoder
 * leaves the data null, and load() returns before making the buffers.
 */
#include "renderer/QxCTMBuffer.h"

#include "buffers/QxDataBuffer.h"
#include "bytearrays/QxByteArray.h"
#include "meshcodec/QxCTMCodec.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxVertexBuffer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace QxCTM;

namespace {

// Vertex format type codes: count for bytes, count + 8 for floats.
constexpr int kBytes3 = 3;
constexpr int kBytes4 = 4;
constexpr int kFloats1 = 9;
constexpr int kFloats2 = 10;
constexpr int kFloats3 = 11;
constexpr int kFloats4 = 12;

// Copied bytewise, because an attribute inside a vertex record may start at an address not aligned
// for a float.
float floatAt(const unsigned char* at)
{
    float value;
    std::memcpy(&value, at, 4);
    return value;
}

// The arrays the encoder hands to the codec, which only refers to them.
struct MeshArrays
{
    std::vector<float> mPositions;
    std::vector<float> mNormals;
    std::vector<std::vector<float>> mTexCoords;
    // The set number of the map at the same index in mTexCoords; the two grow together.
    std::vector<int> mTexCoordSets;
    // Four floats per vertex, whatever type the source colours have.
    std::vector<float> mColors;
    std::vector<CTMuint> mIndices;
};

// False when the vertices hold something the stream does not store.
bool gatherVertices(const QxVertexBuffer& buffer, MeshArrays& mesh)
{
    const QxVertexFormat* format = buffer.getFormat();
    const QxDataBuffer* data = buffer.getData();
    const size_t count = size_t(buffer.getNbVertices());
    if (!format || !data || !data->getData() || count == 0 || count > size_t(QxCTMBuffer::mscMaxVertices))
        return false;
    const size_t stride = size_t(format->getStride());
    // Multiplied in 64 bits, so that a large count times the stride cannot wrap and let a short
    // buffer pass.
    if (stride == 0 || uint64_t(data->getSize()) < uint64_t(count) * stride)
        return false;
    const unsigned char* bytes = data->getData();

    bool hasPosition = false;
    for (int a = 0; a < format->getAttributeCount(); ++a) {
        const QxVertexFormat::Attribute& attribute = format->getAttribute(a);
        const size_t offset = size_t(attribute.mOffset);
        switch (attribute.mSemantic) {
        case QxVertexFormat::ePosition:
        case QxVertexFormat::eNormal: {
            if (attribute.mType != kFloats3)
                return false;
            std::vector<float>& target =
                attribute.mSemantic == QxVertexFormat::ePosition ? mesh.mPositions : mesh.mNormals;
            // A second attribute of the same kind would overwrite the first. The count is not zero
            // here, so a filled array cannot look empty.
            if (!target.empty())
                return false;
            target.resize(3 * count);
            // With stride 32 and offset 12, component 1 of vertex 2 is read at byte 2 * 32 + 12 +
            // 4 = 80 and stored at index 7.
            for (size_t v = 0; v < count; ++v) {
                for (size_t c = 0; c < 3; ++c)
                    target[3 * v + c] = floatAt(bytes + v * stride + offset + 4 * c);
            }
            hasPosition = hasPosition || attribute.mSemantic == QxVertexFormat::ePosition;
            break;
        }
        case QxVertexFormat::eTexCoord0:
        case QxVertexFormat::eTexCoord1:
        case QxVertexFormat::eTexCoord2:
        case QxVertexFormat::eTexCoord3: {
            if (attribute.mType != kFloats1 && attribute.mType != kFloats2)
                return false;
            // One-float sets are widened to pairs, since a CTM UV map takes two floats per vertex.
            std::vector<float> uv(2 * count);
            for (size_t v = 0; v < count; ++v) {
                const unsigned char* at = bytes + v * stride + offset;
                uv[2 * v] = floatAt(at);
                uv[2 * v + 1] = attribute.mType == kFloats2 ? floatAt(at + 4) : 1.0f;
            }
            mesh.mTexCoords.push_back(std::move(uv));
            mesh.mTexCoordSets.push_back(attribute.mSemantic - QxVertexFormat::eTexCoord0);
            break;
        }
        case QxVertexFormat::eColor: {
            const int type = attribute.mType;
            if ((type != kBytes3 && type != kBytes4 && type != kFloats3 && type != kFloats4) ||
                !mesh.mColors.empty())
                return false;
            const bool isFloat = type == kFloats3 || type == kFloats4;
            const size_t components = (type == kBytes3 || type == kFloats3) ? 3 : 4;
            mesh.mColors.resize(4 * count);
            for (size_t v = 0; v < count; ++v) {
                const unsigned char* at = bytes + v * stride + offset;
                float* color = &mesh.mColors[4 * v];
                // Stays for three-component colours, whose loop below stops before the alpha.
                color[3] = 1.0f;
                // Bytes are scaled to the range 0 to 1, so 51 becomes 0.2; floats are taken as
                // they are.
                for (size_t c = 0; c < components; ++c)
                    color[c] = isFloat ? floatAt(at + 4 * c) : at[c] / 255.0f;
            }
            break;
        }
        default:
            return false;
        }
    }
    // Normals, colours and texture coordinates may be absent, but the constructor derives the
    // vertex count from the positions.
    return hasPosition;
}

// Builds a 32-bit triangle list. Without an index buffer the vertices are used in order, and
// leftovers that fill no triangle are dropped: 8 vertices give the indices 0 to 5.
bool gatherIndices(const QxIndexBuffer* buffer, size_t vertexCount, MeshArrays& mesh)
{
    if (!buffer) {
        mesh.mIndices.resize(vertexCount - vertexCount % 3);
        for (size_t i = 0; i < mesh.mIndices.size(); ++i)
            mesh.mIndices[i] = CTMuint(i);
        return true;
    }
    const QxDataBuffer* data = buffer->getData();
    const int indexSize = buffer->getElementSize();
    const size_t count = size_t(buffer->getNbIndices());
    // One-byte indices are refused. The bytes may be null only when there are no indices, and must
    // otherwise cover the whole count, including a remainder that is then dropped.
    if ((indexSize != 2 && indexSize != 4) || !data || (count > 0 && !data->getData()) ||
        uint64_t(data->getSize()) < uint64_t(count) * unsigned(indexSize))
        return false;
    mesh.mIndices.resize(count - count % 3);
    for (size_t i = 0; i < mesh.mIndices.size(); ++i) {
        if (indexSize == 2) {
            uint16_t index;
            std::memcpy(&index, data->getData() + 2 * i, 2);
            mesh.mIndices[i] = index;
        } else {
            std::memcpy(&mesh.mIndices[i], data->getData() + 4 * i, 4);
        }
    }
    return true;
}

// The codec's write callback, with the growing byte vector as userData. Returning the full count
// tells the codec that nothing was left unwritten.
CTMuint appendToStream(const void* buffer, CTMuint count, void* userData)
{
    auto* stream = static_cast<std::vector<unsigned char>*>(userData);
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    stream->insert(stream->end(), bytes, bytes + count);
    return count;
}

// A refused request (it would pass the end) reads as zeros and reports no bytes, which fails the decoding.
CTMuint readFromArray(void* buffer, CTMuint count, void* userData)
{
    if (static_cast<QxByteArrayReader*>(userData)->read(buffer, count))
        return count;
    std::memset(buffer, 0, count);
    return 0;
}

// Lets ContextPtr free the codec's context on the early returns as well.
struct ContextDeleter
{
    void operator()(QxCTMContext* context) const { ctmFreeContext(context); }
};
using ContextPtr = std::unique_ptr<QxCTMContext, ContextDeleter>;

} // namespace

QxCTMBuffer::QxCTMBuffer() = default;

QxCTMBuffer::QxCTMBuffer(const QxVertexBuffer* vertexBuffer, const QxIndexBuffer* indexBuffer)
{
    if (!vertexBuffer)
        return;
    mUsage = vertexBuffer->getUsage();
    // Must outlive the save below: the context holds pointers into these vectors, so none may be
    // resized once ctmDefineMesh has been called.
    MeshArrays mesh;
    if (!gatherVertices(*vertexBuffer, mesh) || !gatherIndices(indexBuffer, mesh.mPositions.size() / 3, mesh))
        return;

    ContextPtr context(ctmNewContext(CTM_EXPORT));
    // MG2 stores coordinates in fixed point, so decoded vertices may differ slightly from the
    // source. Level 9 is the strongest compression and the slowest to encode.
    ctmCompressionMethod(context.get(), CTM_METHOD_MG2);
    ctmCompressionLevel(context.get(), 9);
    ctmIndicesTypeForInterleaved(context.get(), CTM_INDICES_16);
    // The codec counts vertices and triangles, not array elements: 12 position floats and 6
    // indices are 4 vertices and 2 triangles.
    ctmDefineMesh(context.get(), mesh.mPositions.data(), CTMuint(mesh.mPositions.size() / 3), mesh.mIndices.data(),
                  CTMuint(mesh.mIndices.size() / 3), mesh.mNormals.empty() ? nullptr : mesh.mNormals.data());
    for (size_t m = 0; m < mesh.mTexCoords.size(); ++m) {
        const std::string name = "texCoords" + std::to_string(mesh.mTexCoordSets[m]);
        ctmAddUVMap(context.get(), mesh.mTexCoords[m].data(), name.c_str(), nullptr);
    }
    if (!mesh.mColors.empty())
        ctmAddAttribMap(context.get(), mesh.mColors.data(), "colors");
    std::vector<unsigned char> stream;
    ctmSaveCustom(context.get(), &appendToStream, &stream);
    // One check serves for the calls above, because the codec keeps an error until it is asked
    // for.
    if (ctmGetError(context.get()) != CTM_NONE || stream.empty())
        return;

    auto* bytes = new unsigned char[stream.size()];
    std::memcpy(bytes, stream.data(), stream.size());
    mData = new QxByteArray(int32_t(stream.size()), 1, bytes, true);
}

QxCTMBuffer::~QxCTMBuffer() = default;

void QxCTMBuffer::load(int usage, const QxRefPtr<QxByteArray>& data)
{
    mUsage = usage;
    mData = data;
    if (!data || !data->getData() || data->getSize() <= 0)
        return;

    ContextPtr context(ctmNewContext(CTM_IMPORT_INTERLEAVED));
    // The interleaving settings must come before the load, which lays out the records by them; the
    // format text built below depends on this layout.
    ctmInterleavingOrder(context.get(), CTM_INTERLEAVE_ATTRIBS_FIRST);
    ctmInterleavingAttribType(context.get(), CTM_INTERLEAVE_ATTRIB_BYTES);
    // The index buffer is 16-bit whatever width the stream stores.
    ctmIndicesTypeForInterleaved(context.get(), CTM_INDICES_16);
    // Leaves the loaded arrays to this method, since the context is freed on return while the
    // buffers go on using them.
    ctmKeepInterleaved(context.get());
    QxByteArrayReader reader(data.get());
    ctmLoadCustom(context.get(), &readFromArray, &reader);
    if (ctmGetError(context.get()) != CTM_NONE)
        return;

    // A successful load made both arrays ours.
    std::unique_ptr<unsigned char[]> records(reinterpret_cast<unsigned char*>(
        const_cast<CTMfloat*>(ctmGetFloatArray(context.get(), CTM_INTERLEAVED_VERTICES))));
    std::unique_ptr<unsigned char[]> indices(reinterpret_cast<unsigned char*>(
        const_cast<uint16_t*>(ctmGetShortIntegerArray(context.get(), CTM_INDICES))));
    const CTMuint vertexCount = ctmGetInteger(context.get(), CTM_VERTEX_COUNT);
    const CTMuint triangleCount = ctmGetInteger(context.get(), CTM_TRIANGLE_COUNT);
    const CTMuint uvMaps = ctmGetInteger(context.get(), CTM_UV_MAP_COUNT);
    const CTMuint attribMaps = ctmGetInteger(context.get(), CTM_ATTRIB_MAP_COUNT);
    // The vertex format has four texture coordinate semantics, and the encoder writes at most one
    // attribute map, the colours.
    if (!records || !indices || uvMaps > 4 || attribMaps > 1)
        return;

    // The record layout of an attributes-first interleaved load with attributes as bytes.
    std::string formatText = "P3f";
    // The pieces must follow the order of the fields in a record. Normals, colours and two UV maps
    // give P3fN3fC4bT02fT12f.
    if (ctmGetInteger(context.get(), CTM_HAS_NORMALS))
        formatText += "N3f";
    if (attribMaps > 0)
        formatText += "C4b";
    for (CTMuint n = 0; n < uvMaps; ++n)
        formatText += "T" + std::to_string(n) + "2f";
    QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString(formatText));
    if (!format)
        return;
    const uint64_t vertexBytes = uint64_t(vertexCount) * unsigned(format->getStride());
    // Three indices of 2 bytes each, so 100 triangles take 600 bytes.
    const uint64_t indexBytes = uint64_t(triangleCount) * 6;
    // Checked before the counts and sizes are narrowed to int and unsigned. Returning here still
    // frees both arrays, which the unique pointers hold.
    if (QxGraphicsBuffer::getByteSize(vertexCount, format->getStride()) < 0 ||
        QxGraphicsBuffer::getByteSize(3 * int64_t(triangleCount), 2) < 0)
        return;

    // From here the data buffers own the arrays; release() keeps the unique pointers from freeing
    // them too.
    QxRefPtr<QxDataBuffer> vertexData(new QxDataBuffer(records.release(), unsigned(vertexBytes), true, false));
    QxRefPtr<QxDataBuffer> indexData(new QxDataBuffer(indices.release(), unsigned(indexBytes), true, false));
    mVertexBuffer = new QxVertexBuffer(format.get(), int(vertexCount), usage, vertexData);
    mIndexBuffer = new QxIndexBuffer(int(3 * triangleCount), 2, usage, indexData);
}

QxByteArrayReader::QxByteArrayReader(QxByteArray* array) : mArray(array) {}

QxByteArrayReader::~QxByteArrayReader() = default;

// Position 4294967290 plus 10 is 4294967300 here, where 32 bits would give 4. Without an array
// even a request for 0 bytes fails; a negative size counts as empty.
bool QxByteArrayReader::fits(uint32_t n) const
{
    // In 64 bits: a position near the 32-bit limit plus n must not wrap round into the array.
    return mArray && uint64_t(mPosition) + n <= uint64_t(std::max<int64_t>(mArray->getSize(), 0));
}

// All or nothing: a refused read leaves both the destination and the position as they were.
bool QxByteArrayReader::read(void* destination, uint32_t n)
{
    if (!fits(n))
        return false;
    // An empty array may have no bytes, and memcpy must not be given a null pointer even for a
    // length of zero.
    if (n > 0)
        std::memcpy(destination, mArray->getData() + mPosition, n);
    mPosition += n;
    return true;
}

// Uses the same bounds check as read(), so the position cannot be moved past the end.
bool QxByteArrayReader::skip(uint32_t n)
{
    if (!fits(n))
        return false;
    mPosition += n;
    return true;
}

// Once all bytes are consumed this points one past the last, so a caller must know that bytes
// remain before reading through it.
const unsigned char* QxByteArrayReader::current() const
{
    return mArray && mArray->getData() ? mArray->getData() + mPosition : nullptr;
}
