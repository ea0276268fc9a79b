#pragma once

#include <cstdint>

struct QxCTMContext;

// The compressed mesh codec: a C-style interface over an opaque context. A context is made for one job
// (export, import, or import straight into interleaved vertex records), filled or loaded, read or saved,
// then freed with ctmFreeContext. One thread uses a context at a time; separate contexts are independent.
//
// Every function does nothing (and returns 0 or null) for a null context. A failing call records an error
// code that ctmGetError reports once. No function throws: memory that runs out is CTM_OUT_OF_MEMORY, and an
// exception thrown by a stream callback is caught and recorded as CTM_INTERNAL_ERROR.
//
// The functions live in a namespace of their own so that a program can link another codec with the same
// C names beside them (the compatibility tests and the benchmark do); the two never share a translation unit.
namespace QxCTM {

using CTMfloat = float;
using CTMint = int32_t;
using CTMuint = uint32_t;
using CTMcontext = QxCTMContext*;

enum CTMenum : CTMuint
{
    CTM_NONE = 0x0000,
    // Error codes.
    CTM_INVALID_CONTEXT = 0x0001,
    CTM_INVALID_ARGUMENT = 0x0002,
    CTM_INVALID_OPERATION = 0x0003,
    CTM_INVALID_MESH = 0x0004,
    CTM_OUT_OF_MEMORY = 0x0005,
    CTM_FILE_ERROR = 0x0006,
    CTM_BAD_FORMAT = 0x0007,
    CTM_LZMA_ERROR = 0x0008,
    CTM_INTERNAL_ERROR = 0x0009,
    CTM_UNSUPPORTED_FORMAT_VERSION = 0x000A,
    // Context modes.
    CTM_IMPORT = 0x0101,
    CTM_EXPORT = 0x0102,
    CTM_IMPORT_INTERLEAVED = 0x0103,
    // Compression methods.
    CTM_METHOD_RAW = 0x0201,
    CTM_METHOD_MG1 = 0x0202,
    CTM_METHOD_MG2 = 0x0203,
    // Context queries.
    CTM_VERTEX_COUNT = 0x0301,
    CTM_TRIANGLE_COUNT = 0x0302,
    CTM_HAS_NORMALS = 0x0303,
    CTM_UV_MAP_COUNT = 0x0304,
    CTM_ATTRIB_MAP_COUNT = 0x0305,
    CTM_VERTEX_PRECISION = 0x0306,
    CTM_NORMAL_PRECISION = 0x0307,
    CTM_COMPRESSION_METHOD = 0x0308,
    CTM_FILE_COMMENT = 0x0309,
    CTM_INTERLEAVED_INDEXED = 0x0310,
    // Map queries.
    CTM_NAME = 0x0501,
    CTM_FILE_NAME = 0x0502,
    CTM_PRECISION = 0x0503,
    // Arrays.
    CTM_INDICES = 0x0601,
    CTM_VERTICES = 0x0602,
    CTM_NORMALS = 0x0603,
    CTM_INTERLEAVED_VERTICES = 0x0604,
    // Map n (from 0) is the first id + n.
    CTM_UV_MAP_1 = 0x0700,
    CTM_ATTRIB_MAP_1 = 0x0800,
    // Interleaved records.
    CTM_INTERLEAVE_UV_FIRST = 0x0901,
    CTM_INTERLEAVE_ATTRIBS_FIRST = 0x0902,
    CTM_INTERLEAVE_ATTRIB_FLOATS = 0x0903,
    CTM_INTERLEAVE_ATTRIB_BYTES = 0x0904,
    // Index widths.
    CTM_INDICES_32 = 0x0905,
    CTM_INDICES_16 = 0x0906
};

// Stream callbacks: they return the number of bytes handled. A read that returns fewer bytes than asked
// for ends the stream; a write that takes fewer fails the save with CTM_FILE_ERROR.
using CTMreadfn = CTMuint (*)(void* buffer, CTMuint count, void* userData);
using CTMwritefn = CTMuint (*)(const void* buffer, CTMuint count, void* userData);

CTMcontext ctmNewContext(CTMenum mode);
// Releases the context and everything it owns (see ctmKeepInterleaved for what the caller may take).
void ctmFreeContext(CTMcontext context);
// The last error, reset to CTM_NONE by the call; CTM_INVALID_CONTEXT for a null context.
CTMenum ctmGetError(CTMcontext context);
const char* ctmErrorString(CTMenum error);

CTMuint ctmGetInteger(CTMcontext context, CTMenum property);
CTMfloat ctmGetFloat(CTMcontext context, CTMenum property);
// CTM_INDICES as 32-bit values; null when the context holds 16-bit indices.
const CTMuint* ctmGetIntegerArray(CTMcontext context, CTMenum property);
// CTM_INDICES as 16-bit values; null when the context holds 32-bit indices.
const uint16_t* ctmGetShortIntegerArray(CTMcontext context, CTMenum property);
// CTM_VERTICES, CTM_NORMALS, CTM_INTERLEAVED_VERTICES or a map id. The interleaved records hold bytes
// where attributes are stored as bytes.
const CTMfloat* ctmGetFloatArray(CTMcontext context, CTMenum property);
// The id of the first map of that name, CTM_NONE when there is none.
CTMenum ctmGetNamedUVMap(CTMcontext context, const char* name);
CTMenum ctmGetNamedAttribMap(CTMcontext context, const char* name);
const char* ctmGetUVMapString(CTMcontext context, CTMenum uvMap, CTMenum property);
const char* ctmGetAttribMapString(CTMcontext context, CTMenum attribMap, CTMenum property);
CTMfloat ctmGetUVMapFloat(CTMcontext context, CTMenum uvMap, CTMenum property);
CTMfloat ctmGetAttribMapFloat(CTMcontext context, CTMenum attribMap, CTMenum property);
// The file comment, null when there is none.
const char* ctmGetString(CTMcontext context, CTMenum property);

// Export settings.
void ctmCompressionMethod(CTMcontext context, CTMenum method);
// LZMA level, 0 to 9.
void ctmCompressionLevel(CTMcontext context, CTMuint level);
void ctmVertexPrecision(CTMcontext context, CTMfloat precision);
// The vertex precision as `factor` times the mean triangle edge length of the defined mesh.
void ctmVertexPrecisionRel(CTMcontext context, CTMfloat factor);
void ctmNormalPrecision(CTMcontext context, CTMfloat precision);
void ctmUVCoordPrecision(CTMcontext context, CTMenum uvMap, CTMfloat precision);
void ctmAttribPrecision(CTMcontext context, CTMenum attribMap, CTMfloat precision);
void ctmFileComment(CTMcontext context, const char* comment);
// Export: the mesh to save, 3 floats per vertex, 3 indices per triangle, normals optional. The context
// refers to the caller's arrays (and to those of the maps) until it is freed or another mesh is defined, and
// never releases them. Defining a mesh drops the maps of the previous one.
void ctmDefineMesh(CTMcontext context, const CTMfloat* vertices, CTMuint vertexCount, const CTMuint* indices,
                   CTMuint triangleCount, const CTMfloat* normals);
// Export: a map of 2 (UV) or 4 (attribute) floats per vertex, CTM_UV_MAP_1 + n or CTM_ATTRIB_MAP_1 + n for
// the n-th map added; CTM_NONE on failure.
CTMenum ctmAddUVMap(CTMcontext context, const CTMfloat* coordinates, const char* name, const char* fileName);
CTMenum ctmAddAttribMap(CTMcontext context, const CTMfloat* values, const char* name);

// Interleaved import settings (before loading). A record holds the position, the normal when the mesh has
// normals, then the UV maps and the attribute maps (or the attribute maps first, the default), each UV map
// as 2 floats and each attribute map as 4 floats or, by default, 4 bytes (component c as
// min(255, max(0, trunc(255 c)))).
void ctmInterleavingOrder(CTMcontext context, CTMenum order);
void ctmInterleavingAttribType(CTMcontext context, CTMenum type);
// After a successful load the caller owns the interleaved array and, when indexed, the index array, and
// releases each with delete[] on its bytes (as unsigned char*). A failed load leaves the caller nothing.
void ctmKeepInterleaved(CTMcontext context);
// One record per triangle corner and no index list.
void ctmDeindexInterleaved(CTMcontext context);
// Export and interleaved import: CTM_INDICES_32 (the default) or CTM_INDICES_16. An exported MG2 stream then
// carries 16-bit indices, which address at most 65,536 vertices. An interleaved import delivers indices of
// this width whatever width the stream stores; a mesh of more than 65,536 vertices cannot be delivered with
// 16-bit indices and fails with CTM_INVALID_MESH.
void ctmIndicesTypeForInterleaved(CTMcontext context, CTMenum type);

// Import (every method) and interleaved import (every method as well). A stream that fails leaves the
// context without a mesh. Streams announcing more than 16 triangles per vertex are refused as
// CTM_BAD_FORMAT, and counts that their packed data is too small to hold as CTM_LZMA_ERROR, before memory is
// allocated for them. Saving refuses such a mesh (CTM_INVALID_MESH), so that what is saved loads.
void ctmLoad(CTMcontext context, const char* fileName);
void ctmLoadCustom(CTMcontext context, CTMreadfn readFunction, void* userData);
void ctmSave(CTMcontext context, const char* fileName);
void ctmSaveCustom(CTMcontext context, CTMwritefn writeFunction, void* userData);

} // namespace QxCTM
