/*
 * Implements the C-style interface that loads and saves triangle meshes as OCTM streams. A caller
 * creates a context for one mode, sets its options, then loads a stream and reads the arrays back,
 * or defines a mesh, adds maps and saves it. The stream header is read and written here, while
 * QxCTMMeshCoding handles the body for the chosen compression method. Most failures are kept in
 * the context until ctmGetError collects them. Meshes and maps given for export are held by
 * pointer, so the caller's arrays must stay alive and unchanged until the save is done.
 */
#include "meshcodec/QxCTMCodec.h"

#include "meshcodec/QxCTMContext.h"
#include "meshcodec/QxCTMMeshCoding.h"
#include "meshcodec/QxCTMStream.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace QxCTM {

namespace {

// Saves write this version, and loads accept no other.
constexpr uint32_t kFormatVersion = 5;
constexpr uint32_t kFlagNormals = 1;
// On load this bit counts for MG2 streams only.
constexpr uint32_t kFlagShortIndices = 2;
// Per-vertex chunks hold at most 16 bytes a vertex (an attribute map), index chunks 12 bytes a triangle:
// counts beyond these make sizes that do not fit 32 bits.
constexpr uint32_t kMaxVertices = 0xFFFFFFFFu / 16;
constexpr uint32_t kMaxTriangles = 0xFFFFFFFFu / 12;
// Triangles outnumber the vertices of a surface about two to one (Euler's formula), four to one when every
// face is doubled to be seen from both sides. A stream announcing more per vertex than this is refused: no
// model needs it, and it is how a few kilobytes of packed degenerate triangles would decode to hundreds of
// megabytes of indices.
constexpr uint32_t kMaxTrianglesPerVertex = 16;

// Map IDs run consecutively from `first`: with two maps, first and first + 1 pass and first + 2
// fails. The lower bound is tested first so that the subtraction cannot go below zero.
bool isMapId(CTMenum id, CTMenum first, size_t count)
{
    return id >= first && size_t(id - first) < count;
}

// Null for an ID outside the current maps, which the callers turn into CTM_INVALID_ARGUMENT. The
// pointer leads into the vector, so it must not be kept while maps are added.
QxCTMMap* uvMap(CTMcontext context, CTMenum id)
{
    return isMapId(id, CTM_UV_MAP_1, context->mUVMaps.size()) ? &context->mUVMaps[id - CTM_UV_MAP_1] : nullptr;
}

QxCTMMap* attribMap(CTMcontext context, CTMenum id)
{
    return isMapId(id, CTM_ATTRIB_MAP_1, context->mAttribMaps.size())
               ? &context->mAttribMaps[id - CTM_ATTRIB_MAP_1]
               : nullptr;
}

// Maps and comments without text are stored as empty strings; this gives them back as null. Other
// results point into the context's string and last only as long as that string is unchanged.
const char* textOrNull(const std::string& text)
{
    return text.empty() ? nullptr : text.c_str();
}

// Reads the mode through the pointer, so callers must rule out a null context first; the same
// holds for requireInterleaved.
bool requireExport(CTMcontext context)
{
    if (context->mMode == CTM_EXPORT)
        return true;
    context->setError(CTM_INVALID_OPERATION);
    return false;
}

bool requireInterleaved(CTMcontext context)
{
    if (context->isInterleaved())
        return true;
    context->setError(CTM_INVALID_OPERATION);
    return false;
}

bool allFinite(const float* values, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (!std::isfinite(values[i]))
            return false;
    }
    return true;
}

// What a save needs of the defined mesh: indices below the vertex count, at most kMaxTrianglesPerVertex
// triangles per vertex, every value finite, and, for 16-bit MG2 indices, vertices they can address.
bool validForSaving(const QxCTMContext& context)
{
    // ctmDefineMesh has capped the count so that even 16 bytes a vertex fit 32 bits; the products
    // below therefore cannot overflow.
    const size_t v = context.mVertexCount;
    // Also catches a save without a defined mesh, before the loops below follow the pointers.
    if (!context.mVertices || !context.mIndices || v == 0 || context.mTriangleCount == 0)
        return false;
    // A stream that loading would refuse is not written.
    if (uint64_t(context.mTriangleCount) > uint64_t(kMaxTrianglesPerVertex) * v)
        return false;
    if (context.mMethod == CTM_METHOD_MG2 && context.mIndexType == CTM_INDICES_16 &&
        v > QxCTMContext::mscMaxShortIndexVertices)
        return false;
    for (size_t i = 0; i < 3 * size_t(context.mTriangleCount); ++i) {
        // With 4 vertices the valid indices are 0 to 3.
        if (context.mIndices[i] >= v)
            return false;
    }
    if (!allFinite(context.mVertices, 3 * v) || (context.mNormals && !allFinite(context.mNormals, 3 * v)))
        return false;
    // UV maps hold two floats a vertex, attribute maps four. The arrays come without a length, so
    // the caller must have supplied that many for the mesh's vertex count.
    for (const QxCTMMap& map : context.mUVMaps) {
        if (!allFinite(map.mValues, 2 * v))
            return false;
    }
    for (const QxCTMMap& map : context.mAttribMaps) {
        if (!allFinite(map.mValues, 4 * v))
            return false;
    }
    return true;
}

// Reads the fields in stream order: file tag, version, method tag, five numbers, comment. The
// counts go straight into the context and are checked afterwards, so on an error the context holds
// unusable values and the caller has to release it, as ctmLoadCustom does.
CTMenum readHeader(QxCTMContext& context, QxCTMStream& stream, CTMenum& method, uint32_t& flags)
{
    uint32_t version = 0;
    if (!stream.readTag("OCTM"))
        return CTM_BAD_FORMAT;
    if (!stream.readUInt(version))
        return CTM_BAD_FORMAT;
    if (version != kFormatVersion)
        return CTM_UNSUPPORTED_FORMAT_VERSION;
    char tag[4];
    if (!stream.read(tag, 4))
        return CTM_BAD_FORMAT;
    // Four bytes are compared, the closing NUL included, because `tag` is not a terminated string.
    if (std::memcmp(tag, "RAW\0", 4) == 0)
        method = CTM_METHOD_RAW;
    else if (std::memcmp(tag, "MG1\0", 4) == 0)
        method = CTM_METHOD_MG1;
    else if (std::memcmp(tag, "MG2\0", 4) == 0)
        method = CTM_METHOD_MG2;
    else
        return CTM_BAD_FORMAT;

    uint32_t uvMaps = 0;
    uint32_t attribMaps = 0;
    if (!stream.readUInt(context.mVertexCount) || !stream.readUInt(context.mTriangleCount) ||
        !stream.readUInt(uvMaps) || !stream.readUInt(attribMaps) || !stream.readUInt(flags) ||
        !stream.readString(context.mComment))
        return CTM_BAD_FORMAT;
    // Checked before the map arrays are sized or the body is decoded from these counts. For
    // example, 100 vertices allow up to 1600 triangles, and 1601 are refused.
    if (context.mVertexCount == 0 || context.mTriangleCount == 0 || context.mVertexCount > kMaxVertices ||
        context.mTriangleCount > kMaxTriangles ||
        uint64_t(context.mTriangleCount) > uint64_t(kMaxTrianglesPerVertex) * context.mVertexCount ||
        uvMaps > QxCTMContext::mscMaxMaps || attribMaps > QxCTMContext::mscMaxMaps)
        return CTM_BAD_FORMAT;
    // 16-bit indices cannot address more vertices.
    const bool shortStream = method == CTM_METHOD_MG2 && (flags & kFlagShortIndices);
    if (shortStream && context.mVertexCount > QxCTMContext::mscMaxShortIndexVertices)
        return CTM_BAD_FORMAT;
    // Here the stream itself is sound, but the caller asked for 16-bit indices that cannot reach
    // all its vertices, hence CTM_INVALID_MESH and not CTM_BAD_FORMAT. De-indexed output delivers
    // no indices and so is exempt.
    if (context.deliversShortIndices() && context.mIndexed &&
        context.mVertexCount > QxCTMContext::mscMaxShortIndexVertices)
        return CTM_INVALID_MESH;

    context.mHasNormals = flags & kFlagNormals;
    // Each map starts with the same default precision that ctmAddUVMap or ctmAddAttribMap gives.
    context.mUVMaps.resize(uvMaps);
    for (QxCTMMap& map : context.mUVMaps)
        map.mPrecision = 1.0f / 4096.0f;
    context.mAttribMaps.resize(attribMaps);
    for (QxCTMMap& map : context.mAttribMaps)
        map.mPrecision = 1.0f / 256.0f;
    return CTM_NONE;
}

// Reads the header, then the body with the reader for its method. Errors are returned, not stored,
// so that ctmLoadCustom can release the partly filled context before it records them. The tests of
// `error` rely on CTM_NONE being 0.
CTMenum load(QxCTMContext& context, QxCTMStream& stream)
{
    CTMenum method = CTM_METHOD_RAW;
    uint32_t flags = 0;
    if (CTMenum error = readHeader(context, stream, method, flags))
        return error;
    context.mMethod = method;
    // Decoded as 32-bit values whatever width the stream used, and handed to finishLoad only once
    // the whole body has been read without error.
    std::vector<uint32_t> indices;
    CTMenum error = CTM_NONE;
    if (method == CTM_METHOD_RAW)
        error = QxCTMMeshCoding::readRAW(context, stream, indices);
    else if (method == CTM_METHOD_MG1)
        error = QxCTMMeshCoding::readMG1(context, stream, indices);
    else
        error = QxCTMMeshCoding::readMG2(context, stream, indices, flags & kFlagShortIndices);
    return error ? error : context.finishLoad(indices);
}

// No exception leaves the C interface: memory running out inside `body` becomes CTM_OUT_OF_MEMORY, anything
// else thrown (by a caller's stream callback, say) CTM_INTERNAL_ERROR. False when `body` threw.
template <class Body> bool guarded(CTMcontext context, Body&& body)
{
    try {
        body();
        return true;
    } catch (const std::bad_alloc&) {
        context->setError(CTM_OUT_OF_MEMORY);
    } catch (...) {
        context->setError(CTM_INTERNAL_ERROR);
    }
    return false;
}

// With an element size of 1, fread returns a byte count, so the end of the file shows as a count
// below the one asked for. writeFile does the same for a full disk.
CTMuint readFile(void* buffer, CTMuint count, void* userData)
{
    return static_cast<CTMuint>(std::fread(buffer, 1, count, static_cast<std::FILE*>(userData)));
}

CTMuint writeFile(const void* buffer, CTMuint count, void* userData)
{
    return static_cast<CTMuint>(std::fwrite(buffer, 1, count, static_cast<std::FILE*>(userData)));
}

} // namespace

// Null both for an unknown mode and when memory for the context runs out. Passing that null to
// ctmGetError then gives CTM_INVALID_CONTEXT.
CTMcontext ctmNewContext(CTMenum mode)
{
    if (mode != CTM_IMPORT && mode != CTM_EXPORT && mode != CTM_IMPORT_INTERLEAVED)
        return nullptr;
    return new (std::nothrow) QxCTMContext(mode);
}

// Array and string pointers into the context's own storage end with it; arrays the caller supplied
// are not the context's to free. Null is accepted.
void ctmFreeContext(CTMcontext context)
{
    delete context;
}

// Collecting the error clears it, so a second call in a row gives CTM_NONE. Callers that need the
// code twice must keep it.
CTMenum ctmGetError(CTMcontext context)
{
    if (!context)
        return CTM_INVALID_CONTEXT;
    const CTMenum error = context->mError;
    context->mError = CTM_NONE;
    return error;
}

// The results are string literals: they need no context, stay valid for the whole program and must
// not be freed.
const char* ctmErrorString(CTMenum error)
{
    switch (error) {
    case CTM_INVALID_CONTEXT:
        return "CTM_INVALID_CONTEXT";
    case CTM_INVALID_ARGUMENT:
        return "CTM_INVALID_ARGUMENT";
    case CTM_INVALID_OPERATION:
        return "CTM_INVALID_OPERATION";
    case CTM_INVALID_MESH:
        return "CTM_INVALID_MESH";
    case CTM_OUT_OF_MEMORY:
        return "CTM_OUT_OF_MEMORY";
    case CTM_FILE_ERROR:
        return "CTM_FILE_ERROR";
    case CTM_BAD_FORMAT:
        return "CTM_BAD_FORMAT";
    case CTM_LZMA_ERROR:
        return "CTM_LZMA_ERROR";
    case CTM_INTERNAL_ERROR:
        return "CTM_INTERNAL_ERROR";
    case CTM_UNSUPPORTED_FORMAT_VERSION:
        return "CTM_UNSUPPORTED_FORMAT_VERSION";
    default:
        return "Unknown error code";
    }
}

// A null context gives 0 with no error recorded, as there is nowhere to keep one. For a valid
// context, ctmGetError tells a real 0 from an unknown property.
CTMuint ctmGetInteger(CTMcontext context, CTMenum property)
{
    if (!context)
        return 0;
    switch (property) {
    case CTM_VERTEX_COUNT:
        return context->mVertexCount;
    case CTM_TRIANGLE_COUNT:
        return context->mTriangleCount;
    case CTM_HAS_NORMALS:
        return context->mHasNormals ? 1 : 0;
    case CTM_UV_MAP_COUNT:
        return static_cast<CTMuint>(context->mUVMaps.size());
    case CTM_ATTRIB_MAP_COUNT:
        return static_cast<CTMuint>(context->mAttribMaps.size());
    case CTM_COMPRESSION_METHOD:
        return context->mMethod;
    case CTM_INTERLEAVED_INDEXED:
        return context->mIndexed ? 1 : 0;
    default:
        context->setError(CTM_INVALID_ARGUMENT);
        return 0;
    }
}

CTMfloat ctmGetFloat(CTMcontext context, CTMenum property)
{
    if (!context)
        return 0.0f;
    if (property == CTM_VERTEX_PRECISION)
        return context->mVertexPrecision;
    if (property == CTM_NORMAL_PRECISION)
        return context->mNormalPrecision;
    context->setError(CTM_INVALID_ARGUMENT);
    return 0.0f;
}

// Plain contexts hand out mIndices as it stands, which can be null before a mesh exists.
// Interleaved ones answer only when they deliver 32-bit indices; 16-bit ones come from
// ctmGetShortIntegerArray, so a caller must ask the getter that matches the chosen type.
const CTMuint* ctmGetIntegerArray(CTMcontext context, CTMenum property)
{
    if (!context)
        return nullptr;
    if (property == CTM_INDICES) {
        if (!context->isInterleaved())
            return context->mIndices;
        if (context->mIndexed && !context->deliversShortIndices() && context->mIndexBytes)
            return reinterpret_cast<const CTMuint*>(context->mIndexBytes.get());
    }
    context->setError(CTM_INVALID_ARGUMENT);
    return nullptr;
}

const uint16_t* ctmGetShortIntegerArray(CTMcontext context, CTMenum property)
{
    if (!context)
        return nullptr;
    if (property == CTM_INDICES && context->mIndexed && context->deliversShortIndices() && context->mIndexBytes)
        return reinterpret_cast<const uint16_t*>(context->mIndexBytes.get());
    context->setError(CTM_INVALID_ARGUMENT);
    return nullptr;
}

// An array the mesh lacks is an error here, so ask CTM_HAS_NORMALS or the map counts first.
// Separate vertex, normal and map arrays are refused on interleaved contexts, which give only
// CTM_INTERLEAVED_VERTICES.
const CTMfloat* ctmGetFloatArray(CTMcontext context, CTMenum property)
{
    if (!context)
        return nullptr;
    const CTMfloat* values = nullptr;
    if (property == CTM_INTERLEAVED_VERTICES) {
        values = reinterpret_cast<const CTMfloat*>(context->mInterleaved.get());
    } else if (!context->isInterleaved()) {
        if (property == CTM_VERTICES)
            values = context->mVertices;
        else if (property == CTM_NORMALS)
            values = context->mNormals;
        else if (const QxCTMMap* map = uvMap(context, property))
            values = map->mValues;
        else if (const QxCTMMap* map = attribMap(context, property))
            values = map->mValues;
    }
    if (!values)
        context->setError(CTM_INVALID_ARGUMENT);
    return values;
}

// Compares names exactly and returns the first match, so a later map with a duplicate name is
// reachable by its ID alone. An absent name gives CTM_NONE without recording an error, which lets
// callers probe for optional maps.
CTMenum ctmGetNamedUVMap(CTMcontext context, const char* name)
{
    if (!context || !name)
        return CTM_NONE;
    for (size_t m = 0; m < context->mUVMaps.size(); ++m) {
        if (context->mUVMaps[m].mName == name)
            return static_cast<CTMenum>(CTM_UV_MAP_1 + m);
    }
    return CTM_NONE;
}

CTMenum ctmGetNamedAttribMap(CTMcontext context, const char* name)
{
    if (!context || !name)
        return CTM_NONE;
    for (size_t m = 0; m < context->mAttribMaps.size(); ++m) {
        if (context->mAttribMaps[m].mName == name)
            return static_cast<CTMenum>(CTM_ATTRIB_MAP_1 + m);
    }
    return CTM_NONE;
}

// Null can mean an empty string or a refused request; only the latter records an error.
const char* ctmGetUVMapString(CTMcontext context, CTMenum uvMapId, CTMenum property)
{
    if (!context)
        return nullptr;
    const QxCTMMap* map = uvMap(context, uvMapId);
    if (map && property == CTM_NAME)
        return textOrNull(map->mName);
    if (map && property == CTM_FILE_NAME)
        return textOrNull(map->mFileName);
    context->setError(CTM_INVALID_ARGUMENT);
    return nullptr;
}

// Unlike UV maps, attribute maps answer no CTM_FILE_NAME: asking for it is an invalid argument.
const char* ctmGetAttribMapString(CTMcontext context, CTMenum attribMapId, CTMenum property)
{
    if (!context)
        return nullptr;
    const QxCTMMap* map = attribMap(context, attribMapId);
    if (map && property == CTM_NAME)
        return textOrNull(map->mName);
    context->setError(CTM_INVALID_ARGUMENT);
    return nullptr;
}

CTMfloat ctmGetUVMapFloat(CTMcontext context, CTMenum uvMapId, CTMenum property)
{
    if (!context)
        return 0.0f;
    const QxCTMMap* map = uvMap(context, uvMapId);
    if (map && property == CTM_PRECISION)
        return map->mPrecision;
    context->setError(CTM_INVALID_ARGUMENT);
    return 0.0f;
}

CTMfloat ctmGetAttribMapFloat(CTMcontext context, CTMenum attribMapId, CTMenum property)
{
    if (!context)
        return 0.0f;
    const QxCTMMap* map = attribMap(context, attribMapId);
    if (map && property == CTM_PRECISION)
        return map->mPrecision;
    context->setError(CTM_INVALID_ARGUMENT);
    return 0.0f;
}

const char* ctmGetString(CTMcontext context, CTMenum property)
{
    if (!context)
        return nullptr;
    if (property == CTM_FILE_COMMENT)
        return textOrNull(context->mComment);
    context->setError(CTM_INVALID_ARGUMENT);
    return nullptr;
}

// Like the other export setters, this refuses import contexts, and a rejected value leaves the
// earlier setting in place.
void ctmCompressionMethod(CTMcontext context, CTMenum method)
{
    if (!context || !requireExport(context))
        return;
    if (method == CTM_METHOD_RAW || method == CTM_METHOD_MG1 || method == CTM_METHOD_MG2)
        context->mMethod = method;
    else
        context->setError(CTM_INVALID_ARGUMENT);
}

void ctmCompressionLevel(CTMcontext context, CTMuint level)
{
    if (!context || !requireExport(context))
        return;
    if (level <= 9)
        context->mLevel = level;
    else
        context->setError(CTM_INVALID_ARGUMENT);
}

void ctmVertexPrecision(CTMcontext context, CTMfloat precision)
{
    if (!context || !requireExport(context))
        return;
    // NaN fails the first comparison and infinity the second test, so just positive finite steps
    // are stored.
    if (precision > 0.0f && std::isfinite(precision))
        context->mVertexPrecision = precision;
    else
        context->setError(CTM_INVALID_ARGUMENT);
}

// Sets the vertex precision to `factor` times the mesh's average edge length. The mesh must be
// defined first, and the result is a fixed number: defining another mesh later does not recompute
// it. One triangle with sides 3, 4 and 5 and a factor of 0.01 gives 0.01 * 12 / 3 = 0.04.
void ctmVertexPrecisionRel(CTMcontext context, CTMfloat factor)
{
    if (!context || !requireExport(context))
        return;
    // Written as a negated comparison so that NaN is refused as well.
    if (!(factor > 0.0f) || !std::isfinite(factor)) {
        context->setError(CTM_INVALID_ARGUMENT);
        return;
    }
    if (!context->mVertices || !context->mIndices || context->mTriangleCount == 0) {
        context->setError(CTM_INVALID_MESH);
        return;
    }
    // Every triangle's three edges, so an edge shared by two triangles counts twice.
    double total = 0.0;
    const float* v = context->mVertices;
    for (size_t t = 0; t < context->mTriangleCount; ++t) {
        for (int e = 0; e < 3; ++e) {
            const uint32_t a = context->mIndices[3 * t + size_t(e)];
            // The remainder closes the triangle: the edges run 0-1, 1-2 and 2-0.
            const uint32_t b = context->mIndices[3 * t + size_t((e + 1) % 3)];
            // ctmDefineMesh does not look at index values, so they must be checked here before
            // they address the vertices.
            if (a >= context->mVertexCount || b >= context->mVertexCount) {
                context->setError(CTM_INVALID_MESH);
                return;
            }
            const double dx = double(v[3 * b]) - v[3 * a];
            const double dy = double(v[3 * b + 1]) - v[3 * a + 1];
            const double dz = double(v[3 * b + 2]) - v[3 * a + 2];
            total += std::sqrt(dx * dx + dy * dy + dz * dz);
        }
    }
    const float precision = static_cast<float>(factor * total / (3.0 * context->mTriangleCount));
    // All vertices in one point give 0, and non-finite coordinates give NaN or infinity. The
    // factor was already accepted, so the mesh is blamed.
    if (precision > 0.0f && std::isfinite(precision))
        context->mVertexPrecision = precision;
    else
        context->setError(CTM_INVALID_MESH);
}

void ctmNormalPrecision(CTMcontext context, CTMfloat precision)
{
    if (!context || !requireExport(context))
        return;
    if (precision > 0.0f && std::isfinite(precision))
        context->mNormalPrecision = precision;
    else
        context->setError(CTM_INVALID_ARGUMENT);
}

// The precision is stored in the map itself, so the map must have been added before; uvMapId is
// the value ctmAddUVMap returned.
void ctmUVCoordPrecision(CTMcontext context, CTMenum uvMapId, CTMfloat precision)
{
    if (!context || !requireExport(context))
        return;
    QxCTMMap* map = uvMap(context, uvMapId);
    if (map && precision > 0.0f && std::isfinite(precision))
        map->mPrecision = precision;
    else
        context->setError(CTM_INVALID_ARGUMENT);
}

void ctmAttribPrecision(CTMcontext context, CTMenum attribMapId, CTMfloat precision)
{
    if (!context || !requireExport(context))
        return;
    QxCTMMap* map = attribMap(context, attribMapId);
    if (map && precision > 0.0f && std::isfinite(precision))
        map->mPrecision = precision;
    else
        context->setError(CTM_INVALID_ARGUMENT);
}

void ctmFileComment(CTMcontext context, const char* comment)
{
    if (!context || !requireExport(context))
        return;
    // The text is copied, so the caller may free its own at once; null clears the comment. The
    // copy can run out of memory, hence the guard.
    guarded(context, [&] { context->mComment = comment ? comment : ""; });
}

// Stores the pointers without copying the arrays. Index values, finiteness and the
// triangle-to-vertex ratio are left to validForSaving, so a faulty mesh is reported at the save,
// not here.
void ctmDefineMesh(CTMcontext context, const CTMfloat* vertices, CTMuint vertexCount, const CTMuint* indices,
                   CTMuint triangleCount, const CTMfloat* normals)
{
    if (!context || !requireExport(context))
        return;
    // Tested before releaseMesh, so a refused call leaves the mesh defined earlier as it was.
    if (!vertices || !indices || vertexCount == 0 || triangleCount == 0 || vertexCount > kMaxVertices ||
        triangleCount > kMaxTriangles) {
        context->setError(CTM_INVALID_ARGUMENT);
        return;
    }
    context->releaseMesh();
    context->mVertices = vertices;
    context->mVertexCount = vertexCount;
    context->mIndices = indices;
    context->mTriangleCount = triangleCount;
    context->mNormals = normals;
    context->mHasNormals = normals != nullptr;
}

namespace {

// Shared by both kinds of map; `maps` must be the context's own list that belongs to `firstId`,
// because the returned ID is a position in it. The names are copied, the values are not.
CTMenum addMap(CTMcontext context, std::vector<QxCTMMap>& maps, CTMenum firstId, const CTMfloat* values,
               const char* name, const char* fileName, float precision)
{
    if (!context || !requireExport(context))
        return CTM_NONE;
    if (!values) {
        context->setError(CTM_INVALID_ARGUMENT);
        return CTM_NONE;
    }
    if (maps.size() >= QxCTMContext::mscMaxMaps) {
        // A full list is reported with this code too, although no allocation failed.
        context->setError(CTM_OUT_OF_MEMORY);
        return CTM_NONE;
    }
    // The map is completed before it joins the list, so running out of memory leaves the list as
    // it was.
    const bool added = guarded(context, [&] {
        QxCTMMap map;
        map.mName = name ? name : "";
        map.mFileName = fileName ? fileName : "";
        map.mPrecision = precision;
        map.mValues = values;
        maps.push_back(std::move(map));
    });
    // The list has already grown: the first map gets firstId, the second firstId + 1.
    return added ? static_cast<CTMenum>(firstId + maps.size() - 1) : CTM_NONE;
}

} // namespace

CTMenum ctmAddUVMap(CTMcontext context, const CTMfloat* coordinates, const char* name, const char* fileName)
{
    // The null test cannot be left to addMap, because naming context->mUVMaps already goes through
    // the pointer.
    return context ? addMap(context, context->mUVMaps, CTM_UV_MAP_1, coordinates, name, fileName, 1.0f / 4096.0f)
                   : CTM_NONE;
}

CTMenum ctmAddAttribMap(CTMcontext context, const CTMfloat* values, const char* name)
{
    return context ? addMap(context, context->mAttribMaps, CTM_ATTRIB_MAP_1, values, name, nullptr, 1.0f / 256.0f)
                   : CTM_NONE;
}

void ctmInterleavingOrder(CTMcontext context, CTMenum order)
{
    if (!context || !requireInterleaved(context))
        return;
    if (order == CTM_INTERLEAVE_UV_FIRST || order == CTM_INTERLEAVE_ATTRIBS_FIRST)
        context->mInterleavingOrder = order;
    else
        context->setError(CTM_INVALID_ARGUMENT);
}

void ctmInterleavingAttribType(CTMcontext context, CTMenum type)
{
    if (!context || !requireInterleaved(context))
        return;
    if (type == CTM_INTERLEAVE_ATTRIB_FLOATS || type == CTM_INTERLEAVE_ATTRIB_BYTES)
        context->mAttribType = type;
    else
        context->setError(CTM_INVALID_ARGUMENT);
}

void ctmKeepInterleaved(CTMcontext context)
{
    if (context && requireInterleaved(context))
        context->mKeepInterleaved = true;
}

// Afterwards both index getters answer CTM_INVALID_ARGUMENT, and readHeader no longer applies the
// 16-bit vertex limit to the output.
void ctmDeindexInterleaved(CTMcontext context)
{
    if (context && requireInterleaved(context))
        context->mIndexed = false;
}

void ctmIndicesTypeForInterleaved(CTMcontext context, CTMenum type)
{
    if (!context)
        return;
    // Only plain import is refused: an export context needs the type too, as it chooses the index
    // width of a saved MG2 stream.
    if (context->mMode == CTM_IMPORT) {
        context->setError(CTM_INVALID_OPERATION);
        return;
    }
    if (type == CTM_INDICES_32 || type == CTM_INDICES_16)
        context->mIndexType = type;
    else
        context->setError(CTM_INVALID_ARGUMENT);
}

void ctmLoad(CTMcontext context, const char* fileName)
{
    if (!context)
        return;
    if (!context->isImport()) {
        context->setError(CTM_INVALID_OPERATION);
        return;
    }
    std::FILE* file = fileName ? std::fopen(fileName, "rb") : nullptr;
    if (!file) {
        // A file that cannot be opened also drops the previous mesh, as other failed loads do, so
        // old data is not mistaken for the new file's.
        context->releaseMesh();
        context->setError(CTM_FILE_ERROR);
        return;
    }
    // Exceptions during the load are caught inside, so the file is closed on failure too.
    ctmLoadCustom(context, &readFile, file);
    std::fclose(file);
}

void ctmLoadCustom(CTMcontext context, CTMreadfn readFunction, void* userData)
{
    if (!context)
        return;
    if (!context->isImport()) {
        context->setError(CTM_INVALID_OPERATION);
        return;
    }
    context->releaseMesh();
    if (!readFunction) {
        context->setError(CTM_INVALID_ARGUMENT);
        return;
    }
    QxCTMStream stream(readFunction, userData);
    CTMenum error = CTM_NONE;
    // When the load threw, guarded has already recorded the error and only the release remains. A
    // returned error still has to be stored. Either way no half-read mesh is left for the getters.
    if (!guarded(context, [&] { error = load(*context, stream); })) {
        context->releaseMesh();
    } else if (error) {
        context->releaseMesh();
        context->setError(error);
    }
}

// Opening truncates an existing file of this name before the mesh is checked, and a failed save
// then removes it. Callers who want to keep the old file until the new one is complete should save
// under another name.
void ctmSave(CTMcontext context, const char* fileName)
{
    if (!context || !requireExport(context))
        return;
    std::FILE* file = fileName ? std::fopen(fileName, "wb") : nullptr;
    if (!file) {
        context->setError(CTM_FILE_ERROR);
        return;
    }
    ctmSaveCustom(context, &writeFile, file);
    const bool failed = context->mError != CTM_NONE;
    // Buffered bytes may reach the disk only at the close, so its failure counts as a failed save,
    // but it does not replace an error recorded before.
    if (std::fclose(file) != 0 && !failed)
        context->setError(CTM_FILE_ERROR);
    // A failed save leaves no partial stream behind for a reader to trip over.
    if (context->mError != CTM_NONE)
        std::remove(fileName);
}

void ctmSaveCustom(CTMcontext context, CTMwritefn writeFunction, void* userData)
{
    if (!context || !requireExport(context))
        return;
    if (!writeFunction) {
        context->setError(CTM_INVALID_ARGUMENT);
        return;
    }
    // Checked before the first byte goes out, so the write function is not called for an invalid
    // mesh.
    if (!validForSaving(*context)) {
        context->setError(CTM_INVALID_MESH);
        return;
    }
    const CTMenum method = context->mMethod;
    // Each literal has three letters and its closing NUL, which together make the four bytes
    // written below and compared in readHeader.
    const char* tag = method == CTM_METHOD_RAW ? "RAW" : method == CTM_METHOD_MG1 ? "MG1" : "MG2";
    const bool shortIndices = context->mIndexType == CTM_INDICES_16;
    const uint32_t flags = (context->mNormals ? kFlagNormals : 0) | (shortIndices ? kFlagShortIndices : 0);

    QxCTMStream stream(writeFunction, userData);
    CTMenum error = CTM_NONE;
    // The result can be ignored: if the body throws, the context already holds the error and
    // `error` is still CTM_NONE, so nothing is overwritten below.
    guarded(context, [&] {
        // The order must match readHeader field by field. The chain stops at the first write that
        // fails, and the body is then not attempted.
        if (!stream.writeTag("OCTM") || !stream.writeUInt(kFormatVersion) || !stream.write(tag, 4) ||
            !stream.writeUInt(context->mVertexCount) || !stream.writeUInt(context->mTriangleCount) ||
            !stream.writeUInt(static_cast<uint32_t>(context->mUVMaps.size())) ||
            !stream.writeUInt(static_cast<uint32_t>(context->mAttribMaps.size())) || !stream.writeUInt(flags) ||
            !stream.writeString(context->mComment))
            error = CTM_FILE_ERROR;
        else if (method == CTM_METHOD_RAW)
            error = QxCTMMeshCoding::writeRAW(*context, stream);
        else if (method == CTM_METHOD_MG1)
            error = QxCTMMeshCoding::writeMG1(*context, stream);
        else
            error = QxCTMMeshCoding::writeMG2(*context, stream, shortIndices);
    });
    if (error)
        context->setError(error);
}

} // namespace QxCTM
