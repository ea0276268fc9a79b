/*
 * Encodes generated meshes with RAW, MG1 and MG2, decodes them and checks that the result agrees
 * with what went in. Decoded vertices are paired with the original ones first, since MG2 may store
 * them in another order, and the later comparisons rely on that pairing. The tolerances derive
 * from the precisions in the EncodeOptions, so the options that encoded a mesh must also be the
 * ones given to the comparison. The interleaved test works differently: it loads one stream in
 * both import modes and compares the two results with each other.
 */
#include "objects/MeshCodecSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace QxCTM;

namespace {

const char* methodName(CTMenum method)
{
    return method == CTM_METHOD_RAW ? "RAW" : method == CTM_METHOD_MG1 ? "MG1" : "MG2";
}

struct Case
{
    MeshShape shape;
    CTMenum method;
    // Set in MG2 rows only. The largest mesh has 60000 vertices, so its indices still fit 16 bits.
    bool shortIndices;
};

// Checks a decoded mesh against the original: RAW and MG1 keep every value and the vertex order, MG2 keeps
// positions within half the vertex precision and maps within half theirs, and normals within a few normal
// precision steps (their angles are quantised too).
void expectSameMesh(const MeshData& original, const MeshData& decoded, CTMenum method,
                    const EncodeOptions& options)
{
    // A failed ASSERT leaves this helper only, and the caller carries on with its next case. The
    // counts come first because the steps below index both meshes by the same vertex numbers.
    ASSERT_EQ(decoded.vertexCount(), original.vertexCount());
    ASSERT_EQ(decoded.triangleCount(), original.triangleCount());
    const std::vector<uint32_t> match = matchVertices(original, decoded);
    // A pairing of any other size means the vertices could not be matched, and using it as a
    // lookup table below would make no sense.
    ASSERT_EQ(match.size(), original.vertexCount()) << "decoded vertices do not pair up with the original ones";
    // The decoded indices are renamed through the pairing and compared as sets, so neither a new
    // vertex order nor a new triangle order counts as a difference.
    EXPECT_EQ(triangleSet(decoded.mIndices, match), triangleSet(original.mIndices));
    ASSERT_EQ(decoded.mNormals.empty(), original.mNormals.empty());
    // Asserted rather than expected, because the loops further down use the original's map counts
    // to index the decoded maps.
    ASSERT_EQ(decoded.mUVMaps.size(), original.mUVMaps.size());
    ASSERT_EQ(decoded.mAttribMaps.size(), original.mAttribMaps.size());
    EXPECT_EQ(decoded.mUVNames, original.mUVNames);
    EXPECT_EQ(decoded.mAttribNames, original.mAttribNames);

    if (method != CTM_METHOD_MG2) {
        // Once the pairing is known to be the identity, whole arrays can be compared directly, and
        // with exact equality because these two methods lose nothing.
        for (size_t v = 0; v < match.size(); ++v)
            ASSERT_EQ(match[v], v) << "only MG2 reorders vertices";
        EXPECT_EQ(decoded.mPositions, original.mPositions);
        EXPECT_EQ(decoded.mNormals, original.mNormals);
        EXPECT_EQ(decoded.mUVMaps, original.mUVMaps);
        EXPECT_EQ(decoded.mAttribMaps, original.mAttribMaps);
        return;
    }
    // Half a step, plus the rounding of float arithmetic on coordinates up to a few hundred.
    const float slack = 1e-4f;
    // Rounding to a grid moves a coordinate by at most half a step. With a precision of 1/1024
    // that is about 0.00049, so the bound with slack is about 0.00059.
    EXPECT_LE(maxDifference(original.mPositions, decoded.mPositions, 3, match),
              options.mVertexPrecision / 2 + slack);
    // Normals get a wider bound: at a precision of 1/256, eight steps allow 0.03125 per component.
    if (!original.mNormals.empty()) {
        EXPECT_LE(maxDifference(original.mNormals, decoded.mNormals, 3, match), 8 * options.mNormalPrecision);
    }
    // The number before the pairing is the count of floats per vertex: 2 for a UV map, 4 for an
    // attribute map, 3 for positions and normals above.
    for (size_t m = 0; m < original.mUVMaps.size(); ++m)
        EXPECT_LE(maxDifference(original.mUVMaps[m], decoded.mUVMaps[m], 2, match),
                  options.mUVPrecision / 2 + 1e-6f);
    for (size_t m = 0; m < original.mAttribMaps.size(); ++m)
        EXPECT_LE(maxDifference(original.mAttribMaps[m], decoded.mAttribMaps[m], 4, match),
                  options.mAttribPrecision / 2 + 1e-6f);
}

} // namespace

TEST(MeshRoundTrip, EveryMethodGivesBackTheMeshWithinItsPrecision)
{
    const Case cases[] = {
        {{3, false, 0, 0}, CTM_METHOD_RAW, false},    {{3, false, 0, 0}, CTM_METHOD_MG1, false},
        {{3, false, 0, 0}, CTM_METHOD_MG2, false},    {{3, true, 1, 1}, CTM_METHOD_MG2, true},
        {{5, true, 2, 0}, CTM_METHOD_RAW, false},     {{5, true, 2, 0}, CTM_METHOD_MG1, false},
        {{97, true, 4, 1}, CTM_METHOD_RAW, false},    {{97, true, 4, 1}, CTM_METHOD_MG1, false},
        {{97, true, 4, 1}, CTM_METHOD_MG2, false},    {{97, false, 3, 2}, CTM_METHOD_MG2, true},
        {{1000, true, 0, 1}, CTM_METHOD_MG2, true},   {{1000, false, 1, 0}, CTM_METHOD_MG1, false},
        {{60000, true, 4, 1}, CTM_METHOD_MG2, true},  {{60000, false, 1, 1}, CTM_METHOD_MG1, false},
        {{60000, true, 0, 0}, CTM_METHOD_RAW, false},
    };
    // Seeds follow the position of a row, so inserting a row in the middle gives the rows after it
    // different meshes.
    uint32_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << methodName(c.method) << (c.shortIndices ? " 16-bit" : "") << ", " << c.shape.mVertices
                     << " vertices, normals " << c.shape.mNormals << ", " << c.shape.mUVMaps << " UV maps, "
                     << c.shape.mAttribMaps << " attribute maps");
        const MeshData mesh = makeMesh(c.shape, seed++);
        EncodeOptions options;
        options.mMethod = c.method;
        options.mShortIndices = c.shortIndices;
        options.mVertexPrecision = 1.0f / 1024;
        options.mNormalPrecision = 1.0f / 256;
        options.mUVPrecision = 1.0f / 4096;
        options.mAttribPrecision = 1.0f / 256;
        CTMenum error = CTM_NONE;
        const Bytes bytes = encodeMesh(mesh, options, &error);
        ASSERT_EQ(error, CTM_NONE) << ctmErrorString(error);
        const MeshData decoded = decodeMesh(bytes, &error);
        ASSERT_EQ(error, CTM_NONE) << ctmErrorString(error);
        expectSameMesh(mesh, decoded, c.method, options);
    }
}

TEST(MeshRoundTrip, CoarserPrecisionsBoundTheErrorAndShrinkTheStream)
{
    const MeshData mesh = makeMesh({2000, true, 1, 1}, 42);
    // The largest possible size lets the first precision pass the size check, as there is no
    // earlier stream to compare with.
    size_t previousSize = SIZE_MAX;
    // These must run from fine to coarse, because each stream has to be smaller than the one
    // before. The normal precision stays fixed, so the saving comes from the other three.
    for (float precision : {1.0f / 4096, 1.0f / 256, 1.0f / 16}) {
        SCOPED_TRACE(precision);
        EncodeOptions options;
        options.mMethod = CTM_METHOD_MG2;
        options.mVertexPrecision = precision;
        options.mNormalPrecision = 1.0f / 256;
        options.mUVPrecision = precision;
        options.mAttribPrecision = precision;
        const Bytes bytes = encodeMesh(mesh, options);
        const MeshData decoded = decodeMesh(bytes);
        expectSameMesh(mesh, decoded, CTM_METHOD_MG2, options);
        EXPECT_LT(bytes.size(), previousSize);
        previousSize = bytes.size();
    }
}

// The three vertices share one point, so the mesh has no extent along any axis. That also lets
// positions be compared index by index, whatever order MG2 stores the vertices in.
TEST(MeshRoundTrip, CoincidentVerticesDecodeToTheirCommonPoint)
{
    MeshData mesh;
    mesh.mPositions = {2.5f, -1.0f, 7.0f, 2.5f, -1.0f, 7.0f, 2.5f, -1.0f, 7.0f};
    mesh.mIndices = {0, 1, 2};
    EncodeOptions options;
    options.mMethod = CTM_METHOD_MG2;
    const MeshData decoded = decodeMesh(encodeMesh(mesh, options));
    ASSERT_EQ(decoded.vertexCount(), 3u);
    for (size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(decoded.mPositions[i], mesh.mPositions[i], 1.0f / 2048);
    EXPECT_EQ(triangleSet(decoded.mIndices), triangleSet(mesh.mIndices));
}

// Interleaved reading lays every value of a vertex side by side; compared with the separate arrays the same
// stream gives in import mode, for every layout option.
TEST(MeshRoundTrip, InterleavedRecordsHoldTheImportedValues)
{
    const MeshData mesh = makeMesh({300, true, 2, 2}, 7);
    for (CTMenum method : {CTM_METHOD_RAW, CTM_METHOD_MG1, CTM_METHOD_MG2}) {
        EncodeOptions options;
        options.mMethod = method;
        options.mShortIndices = method == CTM_METHOD_MG2;
        const Bytes bytes = encodeMesh(mesh, options);
        const MeshData imported = decodeMesh(bytes);
        ASSERT_EQ(imported.vertexCount(), mesh.vertexCount());

        struct Layout
        {
            CTMenum order;
            CTMenum attribType;
            bool indexed;
            CTMenum indexType;
        };
        const Layout layouts[] = {
            {CTM_INTERLEAVE_ATTRIBS_FIRST, CTM_INTERLEAVE_ATTRIB_BYTES, true, CTM_INDICES_16},
            {CTM_INTERLEAVE_UV_FIRST, CTM_INTERLEAVE_ATTRIB_FLOATS, true, CTM_INDICES_32},
            {CTM_INTERLEAVE_UV_FIRST, CTM_INTERLEAVE_ATTRIB_BYTES, false, CTM_INDICES_32},
        };
        // Each layout gets its own context and loads the whole stream again. The layout calls come
        // before the load, which is what fills the interleaved buffer.
        for (const Layout& layout : layouts) {
            SCOPED_TRACE(::testing::Message() << methodName(method) << " order " << layout.order << " attributes "
                                              << layout.attribType << " indexed " << layout.indexed);
            Context context = newContext(CTM_IMPORT_INTERLEAVED);
            ctmInterleavingOrder(context.get(), layout.order);
            ctmInterleavingAttribType(context.get(), layout.attribType);
            ctmIndicesTypeForInterleaved(context.get(), layout.indexType);
            if (!layout.indexed)
                ctmDeindexInterleaved(context.get());
            ByteSource source{bytes};
            ctmLoadCustom(context.get(), &ByteSource::read, &source);
            ASSERT_EQ(ctmGetError(context.get()), CTM_NONE);
            EXPECT_EQ(ctmGetInteger(context.get(), CTM_INTERLEAVED_INDEXED), layout.indexed ? 1u : 0u);

            const bool bytesAttrib = layout.attribType == CTM_INTERLEAVE_ATTRIB_BYTES;
            const size_t attribSize = bytesAttrib ? 4 : 16;
            // Position and normal take 24 bytes, two UV maps 16, and two attribute maps 8 as bytes
            // or 32 as floats, giving a stride of 48 or 72.
            const size_t stride = 24 + 2 * 8 + 2 * attribSize;
            // With attributes first and stored as bytes, they start at 24 and the UV maps at 32.
            // With UV first, the UV maps start at 24 and the attributes at 40.
            const size_t uvOffset = layout.order == CTM_INTERLEAVE_UV_FIRST ? 24 : 24 + 2 * attribSize;
            const size_t attribOffset = layout.order == CTM_INTERLEAVE_UV_FIRST ? 24 + 16 : 24;
            // The accessor returns a float pointer, but a record may hold byte attributes, so the
            // buffer is walked in bytes.
            const auto* records =
                reinterpret_cast<const unsigned char*>(ctmGetFloatArray(context.get(), CTM_INTERLEAVED_VERTICES));
            ASSERT_NE(records, nullptr);

            // Record r holds vertex vertexOf(r): itself when indexed, the corner's vertex otherwise.
            std::vector<uint32_t> vertexOf;
            if (layout.indexed) {
                for (uint32_t v = 0; v < imported.vertexCount(); ++v)
                    vertexOf.push_back(v);
                std::vector<uint32_t> indices(imported.mIndices.size());
                // Only the accessor for the chosen index width returns an array, and the 32-bit
                // one gives null when 16-bit indices were asked for.
                if (layout.indexType == CTM_INDICES_16) {
                    const uint16_t* shorts = ctmGetShortIntegerArray(context.get(), CTM_INDICES);
                    ASSERT_NE(shorts, nullptr);
                    EXPECT_EQ(ctmGetIntegerArray(context.get(), CTM_INDICES), nullptr);
                    indices.assign(shorts, shorts + indices.size());
                } else {
                    const CTMuint* ints = ctmGetIntegerArray(context.get(), CTM_INDICES);
                    ASSERT_NE(ints, nullptr);
                    indices.assign(ints, ints + indices.size());
                }
                EXPECT_EQ(indices, imported.mIndices);
            } else {
                // Without indices there is one record per triangle corner, so record r repeats the
                // vertex named by imported index r.
                vertexOf = imported.mIndices;
                EXPECT_EQ(ctmGetIntegerArray(context.get(), CTM_INDICES), nullptr);
            }
            for (size_t r = 0; r < vertexOf.size(); ++r) {
                const unsigned char* record = records + r * stride;
                const size_t v = vertexOf[r];
                // Both loads decode the same stream, so even MG2 values must agree bit for bit and
                // no tolerance applies.
                ASSERT_EQ(std::memcmp(record, &imported.mPositions[3 * v], 12), 0) << "record " << r;
                ASSERT_EQ(std::memcmp(record + 12, &imported.mNormals[3 * v], 12), 0) << "record " << r;
                for (size_t m = 0; m < 2; ++m) {
                    ASSERT_EQ(std::memcmp(record + uvOffset + 8 * m, &imported.mUVMaps[m][2 * v], 8), 0);
                    const float* attrib = &imported.mAttribMaps[m][4 * v];
                    const unsigned char* stored = record + attribOffset + attribSize * m;
                    for (size_t c = 0; c < 4; ++c) {
                        // The conversion drops the fraction: an attribute of 0.5 becomes 127.5 and
                        // is stored as 127.
                        if (bytesAttrib)
                            ASSERT_EQ(stored[c], static_cast<unsigned char>(attrib[c] * 255.0f));
                        else
                            ASSERT_EQ(std::memcmp(stored + 4 * c, &attrib[c], 4), 0);
                    }
                }
            }
        }
    }
}
