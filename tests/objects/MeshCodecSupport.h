/*
 * Wraps the codec's C interface for tests, so that a mesh can be turned into an in-memory stream
 * and back with one call each way. Encoding creates an export context, applies the options, hands
 * over the mesh and its maps, and collects the output through a callback that appends to a byte
 * vector. Decoding feeds such a vector to an import context through a second callback and copies
 * the result out before the context is freed. The context handle and the two callbacks can also be
 * used on their own by tests that drive the interface directly.
 */
#pragma once

#include "meshcodec/QxCTMCodec.h"
#include "objects/MeshData.h"

#include <cstring>
#include <memory>
#include <vector>

using Bytes = std::vector<unsigned char>;

// Lets a smart pointer own the context, so it is released even when a fatal assertion returns from
// a test early.
struct ContextDeleter
{
    void operator()(QxCTMContext* context) const { QxCTM::ctmFreeContext(context); }
};
using Context = std::unique_ptr<QxCTMContext, ContextDeleter>;

inline Context newContext(QxCTM::CTMenum mode)
{
    return Context(QxCTM::ctmNewContext(mode));
}

// Write callback for saving; `userData` must point to a Bytes. Returning the full count reports
// success, while a writer that returns less makes the save fail.
inline QxCTM::CTMuint appendBytes(const void* buffer, QxCTM::CTMuint count, void* userData)
{
    auto* bytes = static_cast<const unsigned char*>(buffer);
    static_cast<Bytes*>(userData)->insert(static_cast<Bytes*>(userData)->end(), bytes, bytes + count);
    return count;
}

// Reads a byte vector front to back; a request past the end gets what is left.
struct ByteSource
{
    // A reference, not a copy: the vector must outlive the source and stay unchanged while it is
    // read.
    const Bytes& mBytes;
    size_t mPosition = 0;

    static QxCTM::CTMuint read(void* buffer, QxCTM::CTMuint count, void* userData)
    {
        auto* source = static_cast<ByteSource*>(userData);
        // Cannot wrap below zero, because the position only advances by what was given. With 10
        // bytes and position 8, a request for 4 yields 2 and the next one 0.
        const size_t left = source->mBytes.size() - source->mPosition;
        const size_t given = std::min<size_t>(count, left);
        // An empty vector may return a null data pointer, which must not be passed to memcpy even
        // for zero bytes.
        if (given > 0)
            std::memcpy(buffer, source->mBytes.data() + source->mPosition, given);
        source->mPosition += given;
        return QxCTM::CTMuint(given);
    }
};

struct EncodeOptions
{
    QxCTM::CTMenum mMethod = QxCTM::CTM_METHOD_MG1;
    unsigned mLevel = 1;
    // Limits the mesh to 65,536 vertices; a save with more reports CTM_INVALID_MESH.
    bool mShortIndices = false;
    // 0 keeps the codec's defaults.
    float mVertexPrecision = 0.0f;
    float mNormalPrecision = 0.0f;
    float mUVPrecision = 0.0f;
    float mAttribPrecision = 0.0f;
    const char* mComment = nullptr;
};

// The mesh as a stream; `error` receives what the save reported.
inline Bytes encodeMesh(const MeshData& mesh, const EncodeOptions& options, QxCTM::CTMenum* error = nullptr)
{
    using namespace QxCTM;
    Context context = newContext(CTM_EXPORT);
    ctmCompressionMethod(context.get(), options.mMethod);
    ctmCompressionLevel(context.get(), options.mLevel);
    if (options.mShortIndices)
        ctmIndicesTypeForInterleaved(context.get(), CTM_INDICES_16);
    // The map calls below pass no length, so each map must match the vertex count given here: two
    // floats per vertex for UV maps, four for attribute maps.
    ctmDefineMesh(context.get(), mesh.mPositions.data(), CTMuint(mesh.vertexCount()), mesh.mIndices.data(),
                  CTMuint(mesh.triangleCount()), mesh.mNormals.empty() ? nullptr : mesh.mNormals.data());
    // Zero must not reach the codec, which records it as an invalid argument instead of falling
    // back to a default.
    if (options.mVertexPrecision > 0.0f)
        ctmVertexPrecision(context.get(), options.mVertexPrecision);
    if (options.mNormalPrecision > 0.0f)
        ctmNormalPrecision(context.get(), options.mNormalPrecision);
    for (size_t m = 0; m < mesh.mUVMaps.size(); ++m) {
        // The returned id is what the precision call needs, so a map's precision can only be set
        // after adding it. The name list must have an entry for each map.
        const CTMenum id = ctmAddUVMap(context.get(), mesh.mUVMaps[m].data(), mesh.mUVNames[m].c_str(), nullptr);
        if (options.mUVPrecision > 0.0f)
            ctmUVCoordPrecision(context.get(), id, options.mUVPrecision);
    }
    for (size_t m = 0; m < mesh.mAttribMaps.size(); ++m) {
        const CTMenum id =
            ctmAddAttribMap(context.get(), mesh.mAttribMaps[m].data(), mesh.mAttribNames[m].c_str());
        if (options.mAttribPrecision > 0.0f)
            ctmAttribPrecision(context.get(), id, options.mAttribPrecision);
    }
    if (options.mComment)
        ctmFileComment(context.get(), options.mComment);
    Bytes bytes;
    ctmSaveCustom(context.get(), &appendBytes, &bytes);
    // Reading the error clears it, hence the single read into a local.
    const CTMenum saved = ctmGetError(context.get());
    if (error)
        *error = saved;
    // After a failed save this holds whatever was written before the failure, so callers expecting
    // trouble should pass `error`.
    return bytes;
}

// Copies the loaded mesh of an import context.
inline MeshData meshOf(QxCTMContext* context)
{
    using namespace QxCTM;
    MeshData mesh;
    const size_t v = ctmGetInteger(context, CTM_VERTEX_COUNT);
    const size_t t = ctmGetInteger(context, CTM_TRIANGLE_COUNT);
    const float* positions = ctmGetFloatArray(context, CTM_VERTICES);
    const CTMuint* indices = ctmGetIntegerArray(context, CTM_INDICES);
    // Without positions or indices there is nothing to copy, and the caller gets an empty mesh.
    if (!positions || !indices)
        return mesh;
    mesh.mPositions.assign(positions, positions + 3 * v);
    mesh.mIndices.assign(indices, indices + 3 * t);
    if (ctmGetInteger(context, CTM_HAS_NORMALS)) {
        const float* normals = ctmGetFloatArray(context, CTM_NORMALS);
        mesh.mNormals.assign(normals, normals + 3 * v);
    }
    for (CTMuint m = 0; m < ctmGetInteger(context, CTM_UV_MAP_COUNT); ++m) {
        // Map ids are consecutive, so the id follows from the map's number.
        const CTMenum id = CTMenum(CTM_UV_MAP_1 + m);
        const float* values = ctmGetFloatArray(context, id);
        mesh.mUVMaps.emplace_back(values, values + 2 * v);
        const char* name = ctmGetUVMapString(context, id, CTM_NAME);
        // A nameless map still gets an entry, which keeps names and maps at matching positions.
        mesh.mUVNames.push_back(name ? name : "");
    }
    for (CTMuint m = 0; m < ctmGetInteger(context, CTM_ATTRIB_MAP_COUNT); ++m) {
        const CTMenum id = CTMenum(CTM_ATTRIB_MAP_1 + m);
        const float* values = ctmGetFloatArray(context, id);
        mesh.mAttribMaps.emplace_back(values, values + 4 * v);
        const char* name = ctmGetAttribMapString(context, id, CTM_NAME);
        mesh.mAttribNames.push_back(name ? name : "");
    }
    return mesh;
}

// Loads a stream in import mode; `error` receives what the load reported.
inline MeshData decodeMesh(const Bytes& bytes, QxCTM::CTMenum* error = nullptr)
{
    using namespace QxCTM;
    Context context = newContext(CTM_IMPORT);
    ByteSource source{bytes};
    ctmLoadCustom(context.get(), &ByteSource::read, &source);
    const CTMenum loaded = ctmGetError(context.get());
    if (error)
        *error = loaded;
    // The mesh is copied into the return value before the context, which owns the arrays, is
    // destroyed.
    return loaded == CTM_NONE ? meshOf(context.get()) : MeshData();
}
