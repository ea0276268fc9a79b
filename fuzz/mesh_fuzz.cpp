// Compressed mesh streams (RAW, MG1 and MG2) as geometries carry them in scene archives: decoded as the
// engine decodes them, into the interleaved vertex buffer and 16-bit index buffer a geometry draws, and
// through the codec's plain import with every array read back. A decoded mesh must be drawable: its buffers
// hold the bytes their counts claim and every index names a vertex.
#include "FuzzCheck.h"

#include "buffers/QxDataBuffer.h"
#include "bytearrays/QxByteArray.h"
#include "meshcodec/QxCTMCodec.h"
#include "renderer/QxCTMBuffer.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxVertexBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// The unread remainder of the input is mSize - mPosition. readInput keeps mPosition at or below
// mSize, so the subtraction cannot wrap.
struct Input
{
    const uint8_t* mData;
    size_t mSize;
    size_t mPosition = 0;
};

// Read callback for ctmLoadCustom. It returns fewer bytes than asked for near the end: with 10
// bytes and mPosition 8, a request for 4 copies 2, and the next request returns 0.
QxCTM::CTMuint readInput(void* buffer, QxCTM::CTMuint count, void* userData)
{
    Input& input = *static_cast<Input*>(userData);
    const size_t n = std::min<size_t>(count, input.mSize - input.mPosition);
    std::memcpy(buffer, input.mData + input.mPosition, n);
    input.mPosition += n;
    return QxCTM::CTMuint(n);
}

// A negative byte size fails. A size of zero passes even without data, so an empty buffer counts
// as whole.
bool holds(const QxGraphicsBuffer& buffer)
{
    const QxDataBuffer* data = buffer.getData();
    const int64_t needed = QxGraphicsBuffer::getByteSize(buffer.getNbElements(), buffer.getElementSize());
    return needed >= 0 && (needed == 0 || (data && data->getData() && int64_t(data->getSize()) >= needed));
}

void decodeAsGeometry(const uint8_t* data, size_t size)
{
    // The block is exactly as long as the input, so a decoder reading past the end leaves the
    // allocation, where a memory checker can see it.
    auto* bytes = new unsigned char[size];
    std::memcpy(bytes, data, size);
    QxRefPtr<QxByteArray> array(new QxByteArray(int32_t(size), 1, bytes, true));
    QxRefPtr<QxCTMBuffer> buffer(new QxCTMBuffer());
    buffer->load(0, array);
    const QxVertexBuffer* vertices = buffer->getVertexBuffer();
    const QxIndexBuffer* indices = buffer->getIndexBuffer();
    // Both buffers exist or neither does, which lets the single null test below stand for both.
    FUZZ_CHECK((vertices == nullptr) == (indices == nullptr));
    if (!vertices)
        return;
    FUZZ_CHECK(holds(*vertices) && holds(*indices));
    // The element size must be settled before the cast to uint16_t below, and whole triangles need
    // a multiple of three indices.
    FUZZ_CHECK(indices->getElementSize() == 2 && indices->getNbElements() % 3 == 0);
    const auto* index = reinterpret_cast<const uint16_t*>(indices->getData()->getData());
    // Indices count from zero: with 4 vertices, 3 passes and 4 fails.
    for (int i = 0; i < indices->getNbElements(); ++i)
        FUZZ_CHECK(index[i] < vertices->getNbVertices());
}

void importPlainly(const uint8_t* data, size_t size)
{
    using namespace QxCTM;
    CTMcontext context = ctmNewContext(CTM_IMPORT);
    Input input{data, size};
    // The outcome is taken from the context's error state. A stream that is refused skips the
    // reads and goes straight to the release.
    ctmLoadCustom(context, &readInput, &input);
    if (ctmGetError(context) == CTM_NONE) {
        const CTMuint vertexCount = ctmGetInteger(context, CTM_VERTEX_COUNT);
        const CTMuint triangleCount = ctmGetInteger(context, CTM_TRIANGLE_COUNT);
        const CTMuint* indices = ctmGetIntegerArray(context, CTM_INDICES);
        const CTMfloat* vertices = ctmGetFloatArray(context, CTM_VERTICES);
        FUZZ_CHECK(indices && vertices);
        for (CTMuint i = 0; i < 3 * triangleCount; ++i)
            FUZZ_CHECK(indices[i] < vertexCount);
        // Being volatile, the sum keeps the compiler from dropping the array reads, whose values
        // are otherwise unused.
        volatile float sum = 0.0f;
        for (CTMuint i = 0; i < 3 * vertexCount; ++i)
            sum = sum + vertices[i];
        // Normals are optional, so null is accepted here, unlike for indices and vertices.
        if (const CTMfloat* normals = ctmGetFloatArray(context, CTM_NORMALS))
            for (CTMuint i = 0; i < 3 * vertexCount; ++i)
                sum = sum + normals[i];
        const CTMuint uvMaps = ctmGetInteger(context, CTM_UV_MAP_COUNT);
        for (CTMuint map = 0; map < uvMaps; ++map) {
            // Map identifiers are consecutive: map 2 is CTM_UV_MAP_1 + 2.
            const CTMenum id = CTMenum(CTM_UV_MAP_1 + map);
            if (const CTMfloat* coordinates = ctmGetFloatArray(context, id))
                for (CTMuint i = 0; i < 2 * vertexCount; ++i)
                    sum = sum + coordinates[i];
            ctmGetUVMapString(context, id, CTM_NAME);
            ctmGetUVMapString(context, id, CTM_FILE_NAME);
        }
        const CTMuint attribMaps = ctmGetInteger(context, CTM_ATTRIB_MAP_COUNT);
        for (CTMuint map = 0; map < attribMaps; ++map) {
            const CTMenum id = CTMenum(CTM_ATTRIB_MAP_1 + map);
            // Four floats per vertex, against two for a UV map.
            if (const CTMfloat* values = ctmGetFloatArray(context, id))
                for (CTMuint i = 0; i < 4 * vertexCount; ++i)
                    sum = sum + values[i];
            ctmGetAttribMapString(context, id, CTM_NAME);
        }
        ctmGetString(context, CTM_FILE_COMMENT);
    }
    // Reached on success and failure alike. The arrays belong to the context, so every read must
    // come before this.
    ctmFreeContext(context);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // decodeAsGeometry narrows the size to int32_t, which a larger input would not fit.
    if (size > size_t(INT32_MAX))
        return 0;
    decodeAsGeometry(data, size);
    importPlainly(data, size);
    return 0;
}
