#pragma once

#include "meshcodec/QxCTMCodec.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// Storage of interleaved arrays: plain bytes, so that a caller can hand them to a data buffer that releases
// them with delete[].
using QxCTMBytes = std::unique_ptr<unsigned char[]>;

// Where a decoder writes one kind of per-vertex data: vertex v starts at mBase + v * mStride. Values that are
// not finite are written all the same and remembered, so that the load fails with CTM_INVALID_MESH.
struct QxCTMView
{
    unsigned char* mBase = nullptr;
    size_t mStride = 0;
    // Attribute maps of interleaved records may be stored as 4 bytes instead of 4 floats.
    bool mBytes = false;
    bool mNonFinite = false;

    void put(size_t v, const float* values, int count);
    // Vertices 0 .. vertices - 1 at once from `components` floats a vertex, packed, as they lie in memory
    // (an array of floats, or of their bit patterns).
    void putAll(const void* values, size_t vertices, int components);
    void get(size_t v, float* values, int count) const;
};

// A UV map (2 floats per vertex) or an attribute map (4 floats per vertex).
struct QxCTMMap
{
    std::string mName;
    std::string mFileName;
    float mPrecision = 0.0f;
    // The exporter's array; after a separate-array import, mOwned's.
    const float* mValues = nullptr;
    std::vector<float> mOwned;
};

// The state behind a CTMcontext.
struct QxCTMContext
{
    // Map ids are CTM_UV_MAP_1 + n and CTM_ATTRIB_MAP_1 + n: beyond 256 maps they would run into each other.
    static constexpr size_t mscMaxMaps = 256;
    // The most vertices 16-bit indices address.
    static constexpr uint32_t mscMaxShortIndexVertices = 65536;

    explicit QxCTMContext(QxCTM::CTMenum mode) : mMode(mode) {}
    QxCTMContext(const QxCTMContext&) = delete;
    QxCTMContext& operator=(const QxCTMContext&) = delete;
    ~QxCTMContext() { releaseMesh(); }

    // Forgets the mesh and its maps. Arrays an exporter lent are not released, nor the interleaved arrays a
    // caller took after a successful load.
    void releaseMesh();
    void setError(QxCTM::CTMenum error) { mError = error; }

    bool isImport() const { return mMode != QxCTM::CTM_EXPORT; }
    bool isInterleaved() const { return mMode == QxCTM::CTM_IMPORT_INTERLEAVED; }
    bool deliversShortIndices() const { return isInterleaved() && mIndexType == QxCTM::CTM_INDICES_16; }
    size_t getInterleavedStride() const;

    // Loading, once the vertex data has shown the stream really holds mVertexCount vertices: the storage of
    // every per-vertex array (separate arrays, or interleaved records, one per vertex) and the views the
    // decoders write through. False when it cannot be allocated.
    bool allocateVertexData();
    // Loading, after the body: `indices` checked below the vertex count, the views checked for finite
    // values, then the index array and, for a de-indexed interleaved import, the records per corner.
    QxCTM::CTMenum finishLoad(std::vector<uint32_t>& indices);

    QxCTM::CTMenum mMode;
    QxCTM::CTMenum mError = QxCTM::CTM_NONE;

    // The mesh.
    QxCTM::CTMuint mVertexCount = 0;
    QxCTM::CTMuint mTriangleCount = 0;
    bool mHasNormals = false;
    // Export: the caller's arrays. Separate-array import: the owned vectors' data.
    const float* mVertices = nullptr;
    const float* mNormals = nullptr;
    const QxCTM::CTMuint* mIndices = nullptr;
    std::vector<float> mOwnedVertices;
    std::vector<float> mOwnedNormals;
    std::vector<QxCTM::CTMuint> mOwnedIndices;
    std::vector<QxCTMMap> mUVMaps;
    std::vector<QxCTMMap> mAttribMaps;

    // Loading: where the decoders write (see allocateVertexData).
    QxCTMView mPositionView;
    QxCTMView mNormalView;
    std::vector<QxCTMView> mUVViews;
    std::vector<QxCTMView> mAttribViews;

    // Interleaved import. The index array holds 16- or 32-bit values (mIndexType).
    QxCTMBytes mInterleaved;
    QxCTMBytes mIndexBytes;
    // Set by a successful load when the caller asked to keep the interleaved arrays: they are the caller's.
    bool mArraysTaken = false;
    bool mKeepInterleaved = false;
    bool mIndexed = true;
    QxCTM::CTMenum mInterleavingOrder = QxCTM::CTM_INTERLEAVE_ATTRIBS_FIRST;
    QxCTM::CTMenum mAttribType = QxCTM::CTM_INTERLEAVE_ATTRIB_BYTES;
    QxCTM::CTMenum mIndexType = QxCTM::CTM_INDICES_32;

    // Export settings, and what a load found.
    QxCTM::CTMenum mMethod = QxCTM::CTM_METHOD_MG1;
    QxCTM::CTMuint mLevel = 1;
    float mVertexPrecision = 1.0f / 1024.0f;
    float mNormalPrecision = 1.0f / 256.0f;
    std::string mComment;
};
