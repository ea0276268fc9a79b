/*
 * Decodes OpenCTM streams held in memory with the reference library. Both entry points create an
 * import context, let the library pull bytes through a read callback, check the error and free the
 * context on every path. Full decoding also copies the mesh into plain vectors.
 */
#include "objects/ReferenceMeshCodec.h"

#include <openctm.h>

#include <algorithm>
#include <cstring>

namespace {

struct Source
{
    // Held by reference: the vector must outlive the load.
    const std::vector<unsigned char>& mBytes;
    size_t mPosition = 0;
};

CTMuint CTMCALL readSource(void* buffer, CTMuint count, void* userData)
{
    auto* source = static_cast<Source*>(userData);
    // The position never passes the size, so the subtraction cannot wrap. With 10 bytes, position
    // 8 and a request for 4, it gives 2, then 0.
    const size_t given = std::min<size_t>(count, source->mBytes.size() - source->mPosition);
    if (given > 0)
        std::memcpy(buffer, source->mBytes.data() + source->mPosition, given);
    source->mPosition += given;
    return CTMuint(given);
}

} // namespace

ReferenceDecoding referenceDecode(const std::vector<unsigned char>& stream)
{
    ReferenceDecoding result;
    CTMcontext context = ctmNewContext(CTM_IMPORT);
    Source source{stream};
    ctmLoadCustom(context, &readSource, &source);
    // Kept in a variable because ctmGetError resets the stored error when read.
    const CTMenum error = ctmGetError(context);
    if (error != CTM_NONE) {
        result.mError = ctmErrorString(error);
        ctmFreeContext(context);
        return result;
    }
    MeshData& mesh = result.mMesh;
    const size_t v = ctmGetInteger(context, CTM_VERTEX_COUNT);
    const size_t t = ctmGetInteger(context, CTM_TRIANGLE_COUNT);
    const CTMfloat* positions = ctmGetFloatArray(context, CTM_VERTICES);
    const CTMuint* indices = ctmGetIntegerArray(context, CTM_INDICES);
    // The arrays belong to the context, so they are copied before it is freed: three floats per
    // vertex, three indices per triangle.
    mesh.mPositions.assign(positions, positions + 3 * v);
    mesh.mIndices.assign(indices, indices + 3 * t);
    if (ctmGetInteger(context, CTM_HAS_NORMALS) == CTM_TRUE) {
        const CTMfloat* normals = ctmGetFloatArray(context, CTM_NORMALS);
        mesh.mNormals.assign(normals, normals + 3 * v);
    }
    for (CTMuint m = 0; m < ctmGetInteger(context, CTM_UV_MAP_COUNT); ++m) {
        // Map identifiers are consecutive: m = 1 gives CTM_UV_MAP_2.
        const CTMenum id = CTMenum(CTM_UV_MAP_1 + m);
        const CTMfloat* values = ctmGetFloatArray(context, id);
        mesh.mUVMaps.emplace_back(values, values + 2 * v);
        const char* name = ctmGetUVMapString(context, id, CTM_NAME);
        // An unnamed map still adds an entry, keeping names and maps at matching indices.
        mesh.mUVNames.push_back(name ? name : "");
    }
    for (CTMuint m = 0; m < ctmGetInteger(context, CTM_ATTRIB_MAP_COUNT); ++m) {
        const CTMenum id = CTMenum(CTM_ATTRIB_MAP_1 + m);
        const CTMfloat* values = ctmGetFloatArray(context, id);
        // Attributes have four floats per vertex, UV coordinates two.
        mesh.mAttribMaps.emplace_back(values, values + 4 * v);
        const char* name = ctmGetAttribMapString(context, id, CTM_NAME);
        mesh.mAttribNames.push_back(name ? name : "");
    }
    const char* comment = ctmGetString(context, CTM_FILE_COMMENT);
    result.mComment = comment ? comment : "";
    ctmFreeContext(context);
    return result;
}

bool referenceLoad(const std::vector<unsigned char>& stream)
{
    CTMcontext context = ctmNewContext(CTM_IMPORT);
    Source source{stream};
    ctmLoadCustom(context, &readSource, &source);
    const bool loaded = ctmGetError(context) == CTM_NONE;
    ctmFreeContext(context);
    return loaded;
}
