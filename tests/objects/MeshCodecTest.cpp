/*
 * Tests the mesh codec through its C interface, from the bytes of a stream to the errors a context
 * records. Streams are mostly produced by the codec's own encoder; several tests then patch them
 * at fixed offsets, and one assembles a body by hand from packed chunks. Loads are often repeated
 * in the plain and the interleaved import mode, since both must agree on what they refuse. Other
 * tests drive contexts directly to check mode and argument rules, exceptions thrown by callbacks,
 * map numbering, record layout and files. Many are tables of cases, with a fresh context for each
 * so that no error carries over.
 */
#include "objects/MeshCodecSupport.h"

#include "meshcodec/QxCTMStream.h"

#include "support/LargestAllocation.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>

using namespace QxCTM;

namespace {

// Header offsets of a stream without a file comment.
constexpr size_t kVersion = 4;
// Four characters naming the method; the tests change the third one to get an unknown name.
constexpr size_t kMethod = 8;
constexpr size_t kVertexCount = 12;
constexpr size_t kTriangleCount = 16;
constexpr size_t kUVMapCount = 20;
// A bit set: the tests use 1 to announce normals and 2 for 16-bit indices.
constexpr size_t kFlags = 28;
constexpr size_t kCommentLength = 32;
// Holds only while the comment length is zero. A comment would push the body, and each offset
// derived from it, further back.
constexpr size_t kBody = 36;
// MG2 body: the "MG2H" chunk, then "VERT" with its packed size.
constexpr size_t kVertexPrecision = kBody + 4;
// In absolute terms the MG2 fields are at 40 for the vertex precision, 48 for the minimum, 60 for
// the maximum and 72 for the three divisions. The "VERT" tag follows at 84 and its packed size at
// 88.
constexpr size_t kMinX = kBody + 12;
constexpr size_t kMaxX = kBody + 24;
constexpr size_t kDivisions = kBody + 36;
constexpr size_t kVertPackedSize = kBody + 52;

// Copies the bytes because an offset into a byte vector need not be aligned for a direct read. The
// caller must ensure that four bytes exist at the offset, as there is no bounds check here or in
// the two writers below.
uint32_t uintAt(const Bytes& bytes, size_t offset)
{
    uint32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

void putUInt(Bytes& bytes, size_t offset, uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

void putFloat(Bytes& bytes, size_t offset, float value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

// A right triangle with edges 1, 1 and the square root of 2. Tests that need one bad value alter a
// copy of it.
MeshData triangleMesh()
{
    MeshData mesh;
    mesh.mPositions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    mesh.mIndices = {0, 1, 2};
    return mesh;
}

// Loads in the given mode and returns the error; a failed load leaves no mesh behind.
CTMenum loadError(const Bytes& bytes, CTMenum mode)
{
    Context context = newContext(mode);
    ByteSource source{bytes};
    ctmLoadCustom(context.get(), &ByteSource::read, &source);
    const CTMenum error = ctmGetError(context.get());
    if (error != CTM_NONE) {
        // Checked on each failing load, so all tests using this helper also verify that a failure
        // leaves no partly loaded mesh.
        EXPECT_EQ(ctmGetInteger(context.get(), CTM_VERTEX_COUNT), 0u);
    }
    return error;
}

} // namespace

TEST(MeshCodec, DamagedStreamsFailWithTheirErrorInEveryImportMode)
{
    // Has a UV map but no normals, which the rows about announced but missing normals depend on.
    // The second mesh has normals and no map.
    const MeshData plain = makeMesh({40, false, 1, 0}, 3);
    const MeshData withNormals = makeMesh({40, true, 0, 0}, 4);
    EncodeOptions mg2;
    mg2.mMethod = CTM_METHOD_MG2;
    EncodeOptions raw;
    raw.mMethod = CTM_METHOD_RAW;
    EncodeOptions mg1;

    struct Case
    {
        const char* name;
        // Refers to one of the two meshes above, which therefore have to outlive the table.
        const MeshData& mesh;
        EncodeOptions options;
        // Edits the encoded stream in place and may shorten it.
        std::function<void(Bytes&)> damage;
        CTMenum expected;
    };
    // Each row damages one aspect of a valid stream. Cutting to 20 bytes ends the header before
    // the map count. The truncated LZMA stream keeps 88 + 4 + 5 + 10 = 107 bytes: the packed size,
    // 5 property bytes and 10 bytes of data. In the RAW index row, the write lands on the third
    // index of the first triangle, and 40 is one past the last vertex. Lowering the vertex count
    // from 40 to 20 leaves the data intact but puts higher indices out of range.
    const Case cases[] = {
        {"empty stream", plain, mg2, [](Bytes& b) { b.clear(); }, CTM_BAD_FORMAT},
        {"bad magic", plain, mg2, [](Bytes& b) { b[0] = 'X'; }, CTM_BAD_FORMAT},
        {"unknown version", plain, mg2, [](Bytes& b) { putUInt(b, kVersion, 6); }, CTM_UNSUPPORTED_FORMAT_VERSION},
        {"unknown method", plain, mg2, [](Bytes& b) { b[kMethod + 2] = '3'; }, CTM_BAD_FORMAT},
        {"zero vertices", plain, mg2, [](Bytes& b) { putUInt(b, kVertexCount, 0); }, CTM_BAD_FORMAT},
        {"zero triangles", plain, raw, [](Bytes& b) { putUInt(b, kTriangleCount, 0); }, CTM_BAD_FORMAT},
        {"more maps than ids", plain, mg2, [](Bytes& b) { putUInt(b, kUVMapCount, 1u << 30); }, CTM_BAD_FORMAT},
        {"header cut short", plain, mg2, [](Bytes& b) { b.resize(20); }, CTM_BAD_FORMAT},
        {"min above max", plain, mg2, [](Bytes& b) { putFloat(b, kMinX, 1e6f); }, CTM_BAD_FORMAT},
        {"max not a number", plain, mg2,
         [](Bytes& b) { putFloat(b, kMaxX, std::numeric_limits<float>::quiet_NaN()); }, CTM_BAD_FORMAT},
        {"zero precision", plain, mg2, [](Bytes& b) { putFloat(b, kVertexPrecision, 0.0f); }, CTM_BAD_FORMAT},
        {"zero divisions", plain, mg2, [](Bytes& b) { putUInt(b, kDivisions + 4, 0); }, CTM_BAD_FORMAT},
        {"truncated LZMA", plain, mg2, [](Bytes& b) { b.resize(kVertPackedSize + 4 + 5 + 10); }, CTM_LZMA_ERROR},
        {"LZMA size beyond the stream", plain, mg2, [](Bytes& b) { putUInt(b, kVertPackedSize, 0x7FFFFFFF); },
         CTM_LZMA_ERROR},
        {"corrupt LZMA properties", plain, mg2, [](Bytes& b) { b[kVertPackedSize + 4] = 0xFF; }, CTM_LZMA_ERROR},
        {"vertex count far beyond the data", plain, mg2, [](Bytes& b) { putUInt(b, kVertexCount, 200000000); },
         CTM_LZMA_ERROR},
        {"16-bit indices for more than 65,536 vertices", plain, mg2,
         [](Bytes& b) { putUInt(b, kVertexCount, 65537), putUInt(b, kFlags, 2); }, CTM_BAD_FORMAT},
        {"index out of range (RAW)", plain, raw, [](Bytes& b) { putUInt(b, kBody + 4 + 8, 40); },
         CTM_INVALID_MESH},
        {"index out of range (MG1)", plain, mg1, [](Bytes& b) { putUInt(b, kVertexCount, 20); }, CTM_INVALID_MESH},
        // With normals, so that the smooth normals, which index the positions, are computed after the check.
        {"index out of range (MG2)", withNormals, mg2, [](Bytes& b) { putUInt(b, kVertexCount, 20); },
         CTM_INVALID_MESH},
        {"vertex not a number (RAW)", plain, raw,
         [](Bytes& b) {
             // Finds the "VERT" tag behind the index data: 36 + 4 for the "INDX" tag plus 12 bytes
             // per triangle, so 10 triangles would put it at 160. The write skips the tag and the
             // x coordinate and replaces the first vertex's y.
             const size_t vert = kBody + 4 + 12 * uintAt(b, kTriangleCount);
             putFloat(b, vert + 4 + 4, std::numeric_limits<float>::infinity());
         },
         CTM_INVALID_MESH},
        {"normals announced but missing (MG2)", plain, mg2, [](Bytes& b) { putUInt(b, kFlags, 1); },
         CTM_BAD_FORMAT},
        {"normals announced but missing (RAW)", plain, raw, [](Bytes& b) { putUInt(b, kFlags, 1); },
         CTM_BAD_FORMAT},
        {"normals cut off", withNormals, mg2, [](Bytes& b) { b.resize(std::max<size_t>(b.size(), 40) - 40); },
         CTM_LZMA_ERROR},
        {"map chunk missing", plain, mg1, [](Bytes& b) { putUInt(b, kUVMapCount, 2); }, CTM_BAD_FORMAT},
    };
    for (const Case& c : cases) {
        // Encoded anew for each row, so that damage does not add up.
        Bytes bytes = encodeMesh(c.mesh, c.options);
        ASSERT_FALSE(bytes.empty());
        c.damage(bytes);
        for (CTMenum mode : {CTM_IMPORT, CTM_IMPORT_INTERLEAVED}) {
            SCOPED_TRACE(::testing::Message() << c.name << (mode == CTM_IMPORT ? "" : ", interleaved"));
            // The second load runs only when the comparison fails, to print the error by name.
            EXPECT_EQ(loadError(bytes, mode), c.expected) << ctmErrorString(loadError(bytes, mode));
        }
    }
}

// A few kilobytes of packed data must not decode to hundreds of megabytes: counts beyond what a mesh needs
// or what the packed data can hold are refused before anything is allocated for them.
TEST(MeshCodec, CountsAreBoundedByTheVerticesAndThePackedData)
{
    EncodeOptions mg2;
    mg2.mMethod = CTM_METHOD_MG2;
    mg2.mLevel = 9;
    mg2.mShortIndices = true;
    MeshData overlaid = triangleMesh();
    // 48 triangles on 3 vertices is exactly the permitted 16 per vertex. Raising the stored count
    // to 49 in the copy below exceeds it by one without touching the packed data.
    overlaid.mIndices.assign(3 * 48, 0);
    const Bytes sixteenPerVertex = encodeMesh(overlaid, mg2);
    Bytes seventeenPerVertex = sixteenPerVertex;
    putUInt(seventeenPerVertex, kTriangleCount, 49);
    // The encoder stores no more than 16 triangles per vertex: 200,000 degenerate ones over 12,500 vertices,
    // then the vertex count lowered to 3 (the vertices' data holds more than 3, which a reader allows).
    MeshData sheet = makeMesh({12500, false, 0, 0}, 3);
    // 200,000 / 12,500 is exactly 16, so the encoder accepts the sheet. With the vertex count
    // lowered to 3, the limit becomes 48 and the stream must be refused. Indices that are all zero
    // pack to very little.
    sheet.mIndices.assign(3 * 200000, 0);
    Bytes degenerate = encodeMesh(sheet, mg2);
    putUInt(degenerate, kVertexCount, 3);
    EncodeOptions wideIndices = mg2;
    // Needed to reach the check under test: with 16-bit indices, a count of 200,000,000 would
    // already fail as a bad format.
    wideIndices.mShortIndices = false;
    Bytes beyondItsData = encodeMesh(makeMesh({40, false, 0, 0}, 3), wideIndices);
    putUInt(beyondItsData, kVertexCount, 200000000);
    Bytes packedBeyondTheStream = encodeMesh(makeMesh({40, false, 0, 0}, 3), wideIndices);
    // Claims 16 MiB of packed data in a stream for 40 vertices.
    putUInt(packedBeyondTheStream, kVertPackedSize, 16 << 20);
    struct Case
    {
        const char* name;
        Bytes stream;
        CTMenum expected;
    };
    const Case cases[] = {
        {"16 triangles per vertex", sixteenPerVertex, CTM_NONE},
        {"more than 16 triangles per vertex", seventeenPerVertex, CTM_BAD_FORMAT},
        {"200,000 degenerate triangles on 3 vertices", degenerate, CTM_BAD_FORMAT},
        {"vertex count far beyond its packed data", beyondItsData, CTM_LZMA_ERROR},
        {"packed size far beyond the stream", packedBeyondTheStream, CTM_LZMA_ERROR},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.stream.empty()) << c.name;
        for (CTMenum mode : {CTM_IMPORT, CTM_IMPORT_INTERLEAVED}) {
            SCOPED_TRACE(::testing::Message() << c.name << (mode == CTM_IMPORT ? "" : ", interleaved"));
            // Created anew for each load, so the figure belongs to that load alone.
            LargestAllocation largest;
            EXPECT_EQ(loadError(c.stream, mode), c.expected);
            if (LargestAllocation::isWatching()) {
                // The bound of 1,048,576 bytes catches an early allocation: the 600,000 indices of
                // the degenerate stream would need 1,200,000 bytes even at 2 bytes each.
                EXPECT_LT(largest.get(), size_t(1) << 20);
            }
        }
    }
}

// Memory that runs out inside the codec surfaces as an exception, which must not cross the C interface. The
// sanitizer builds abort on a failed allocation rather than throw, so stream callbacks throw in its place.
TEST(MeshCodec, ExceptionsNeverLeaveTheInterface)
{
    // The stream has normals and both kinds of map, so a load has to make many read calls, as the
    // halfway case requires.
    const Bytes stream = encodeMesh(makeMesh({40, true, 1, 1}, 5), EncodeOptions());
    const MeshData mesh = makeMesh({40, true, 0, 0}, 6);
    struct Case
    {
        const char* name;
        std::function<void(QxCTMContext*)> call;
        CTMenum mode;
        CTMenum expected;
    };
    const Case cases[] = {
        {"reading out of memory",
         [](QxCTMContext* c) {
             // Throws on the first request, before the context has read anything.
             ctmLoadCustom(
                 c, [](void*, CTMuint, void*) -> CTMuint { throw std::bad_alloc(); }, nullptr);
         },
         CTM_IMPORT, CTM_OUT_OF_MEMORY},
        {"reading halfway, then out of memory",
         [&](QxCTMContext* c) {
             struct Source
             {
                 // The callback is a plain function pointer and cannot capture, so the byte source
                 // and the call counter travel together through the user data.
                 ByteSource mBytes;
                 size_t mCalls = 0;
             } source{{stream}};
             ctmLoadCustom(
                 c,
                 [](void* buffer, CTMuint count, void* userData) -> CTMuint {
                     auto* s = static_cast<Source*>(userData);
                     // The first 12 reads succeed and the 13th throws, which leaves the context
                     // with a load under way that it has to discard.
                     if (++s->mCalls > 12)
                         throw std::bad_alloc();
                     return ByteSource::read(buffer, count, &s->mBytes);
                 },
                 &source);
         },
         CTM_IMPORT_INTERLEAVED, CTM_OUT_OF_MEMORY},
        {"a reader throwing something else",
         [](QxCTMContext* c) {
             // Exceptions other than std::bad_alloc are reported as an internal error.
             ctmLoadCustom(
                 c, [](void*, CTMuint, void*) -> CTMuint { throw std::runtime_error("gone"); }, nullptr);
         },
         CTM_IMPORT, CTM_INTERNAL_ERROR},
        {"writing out of memory",
         [&](QxCTMContext* c) {
             // A valid mesh must be defined first, otherwise the save would stop with
             // CTM_INVALID_MESH and never call the writer.
             ctmDefineMesh(c, mesh.mPositions.data(), CTMuint(mesh.vertexCount()), mesh.mIndices.data(),
                           CTMuint(mesh.triangleCount()), mesh.mNormals.data());
             ctmSaveCustom(
                 c, [](const void*, CTMuint, void*) -> CTMuint { throw std::bad_alloc(); }, nullptr);
         },
         CTM_EXPORT, CTM_OUT_OF_MEMORY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Context context = newContext(c.mode);
        EXPECT_NO_THROW(c.call(context.get()));
        EXPECT_EQ(ctmGetError(context.get()), c.expected);
        if (c.mode != CTM_EXPORT) {
            // An import context must end up empty whether the exception came at the first read or
            // midway.
            EXPECT_EQ(ctmGetInteger(context.get(), CTM_VERTEX_COUNT), 0u);
        }
    }
}

TEST(MeshCodec, SavingRefusesMeshesItCannotStore)
{
    MeshData outOfRange = triangleMesh();
    // One past the last valid index of a mesh with 3 vertices.
    outOfRange.mIndices[2] = 3;
    MeshData notFinite = triangleMesh();
    notFinite.mPositions[4] = std::numeric_limits<float>::quiet_NaN();
    MeshData badUV = triangleMesh();
    badUV.mUVMaps = {{0, 0, 1, 0, 0, std::numeric_limits<float>::infinity()}};
    badUV.mUVNames = {"uv"};
    MeshData tooLargeForPrecision = triangleMesh();
    // A finite value, so it passes a check for NaN and infinity; its size alone is the reason for
    // the refusal.
    tooLargeForPrecision.mPositions[3] = 1e30f;
    MeshData overlaid = triangleMesh(); // 49 triangles over 3 vertices
    // Brings the count to 1 + 48, one above the 16 * 3 = 48 allowed for 3 vertices.
    for (int t = 0; t < 48; ++t)
        overlaid.mIndices.insert(overlaid.mIndices.end(), {0, 1, 2});
    // Its highest possible index, 65,536, needs a 17th bit. With one vertex fewer, the highest is
    // 65,535, which still fits into 16 bits; the table has a row on each side of that limit.
    MeshData many = makeMesh({65537, false, 0, 0}, 9);
    MeshData most = makeMesh({65536, false, 0, 0}, 9);

    struct Case
    {
        const char* name;
        const MeshData& mesh;
        CTMenum method;
        bool shortIndices;
        CTMenum expected;
    };
    const Case cases[] = {
        {"index out of range", outOfRange, CTM_METHOD_RAW, false, CTM_INVALID_MESH},
        {"position not a number", notFinite, CTM_METHOD_MG1, false, CTM_INVALID_MESH},
        {"UV not finite", badUV, CTM_METHOD_MG2, false, CTM_INVALID_MESH},
        {"coordinates too large for the precision", tooLargeForPrecision, CTM_METHOD_MG2, false, CTM_INVALID_MESH},
        {"more than 16 triangles per vertex", overlaid, CTM_METHOD_RAW, false, CTM_INVALID_MESH},
        {"65,537 vertices with 16-bit indices", many, CTM_METHOD_MG2, true, CTM_INVALID_MESH},
        {"65,536 vertices with 16-bit indices", most, CTM_METHOD_MG2, true, CTM_NONE},
        {"65,537 vertices with 32-bit indices", many, CTM_METHOD_MG2, false, CTM_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EncodeOptions options;
        options.mMethod = c.method;
        options.mShortIndices = c.shortIndices;
        CTMenum error = CTM_NONE;
        const Bytes bytes = encodeMesh(c.mesh, options, &error);
        EXPECT_EQ(error, c.expected) << ctmErrorString(error);
        if (c.expected == CTM_NONE) {
            // An accepted mesh is also loaded back, to show that the boundary case is really
            // stored and not just let through.
            EXPECT_EQ(decodeMesh(bytes).vertexCount(), c.mesh.vertexCount());
        }
    }
}

TEST(MeshCodec, OperationsOutsideTheirModeOrRangeRecordAnError)
{
    // Placeholder input for calls that must be refused, where the contents do not matter.
    const float values[8] = {};
    struct Case
    {
        const char* name;
        CTMenum mode;
        std::function<void(QxCTMContext*)> call;
        CTMenum expected;
    };
    // Rows that pass null user data along with a working callback also check the order of tests
    // inside the codec: the mode or the missing mesh must be noticed before the callback runs,
    // since both callbacks dereference that pointer. Levels 9 and 10 lie on the two sides of the
    // permitted range.
    const Case cases[] = {
        {"level 10", CTM_EXPORT, [](QxCTMContext* c) { ctmCompressionLevel(c, 10); }, CTM_INVALID_ARGUMENT},
        {"level 9", CTM_EXPORT, [](QxCTMContext* c) { ctmCompressionLevel(c, 9); }, CTM_NONE},
        {"unknown method", CTM_EXPORT, [](QxCTMContext* c) { ctmCompressionMethod(c, CTM_VERTICES); },
         CTM_INVALID_ARGUMENT},
        {"zero vertex precision", CTM_EXPORT, [](QxCTMContext* c) { ctmVertexPrecision(c, 0.0f); },
         CTM_INVALID_ARGUMENT},
        {"relative precision without a mesh", CTM_EXPORT, [](QxCTMContext* c) { ctmVertexPrecisionRel(c, 0.1f); },
         CTM_INVALID_MESH},
        {"precision of a missing map", CTM_EXPORT,
         [](QxCTMContext* c) { ctmUVCoordPrecision(c, CTM_UV_MAP_1, 1); }, CTM_INVALID_ARGUMENT},
        {"mesh without triangles", CTM_EXPORT,
         [&](QxCTMContext* c) {
             // The pointers and the vertex count are valid, leaving the triangle count of zero as
             // the only reason to refuse.
             const CTMuint indices[3] = {};
             ctmDefineMesh(c, values, 1, indices, 0, nullptr);
         },
         CTM_INVALID_ARGUMENT},
        {"interleaving order on export", CTM_EXPORT,
         [](QxCTMContext* c) { ctmInterleavingOrder(c, CTM_INTERLEAVE_UV_FIRST); }, CTM_INVALID_OPERATION},
        {"method on import", CTM_IMPORT, [](QxCTMContext* c) { ctmCompressionMethod(c, CTM_METHOD_RAW); },
         CTM_INVALID_OPERATION},
        {"map on import", CTM_IMPORT, [&](QxCTMContext* c) { ctmAddUVMap(c, values, "uv", nullptr); },
         CTM_INVALID_OPERATION},
        {"save on import", CTM_IMPORT, [](QxCTMContext* c) { ctmSaveCustom(c, &appendBytes, nullptr); },
         CTM_INVALID_OPERATION},
        {"load on export", CTM_EXPORT, [](QxCTMContext* c) { ctmLoadCustom(c, &ByteSource::read, nullptr); },
         CTM_INVALID_OPERATION},
        {"index type on import", CTM_IMPORT,
         [](QxCTMContext* c) { ctmIndicesTypeForInterleaved(c, CTM_INDICES_16); }, CTM_INVALID_OPERATION},
        {"unknown index type", CTM_IMPORT_INTERLEAVED,
         [](QxCTMContext* c) { ctmIndicesTypeForInterleaved(c, CTM_INDICES); }, CTM_INVALID_ARGUMENT},
        {"unknown property", CTM_IMPORT, [](QxCTMContext* c) { ctmGetInteger(c, CTM_NAME); },
         CTM_INVALID_ARGUMENT},
        {"save without a mesh", CTM_EXPORT, [](QxCTMContext* c) { ctmSaveCustom(c, &appendBytes, nullptr); },
         CTM_INVALID_MESH},
        {"save refused by the writer", CTM_EXPORT,
         [&](QxCTMContext* c) {
             // The mesh has to be one that can be saved, so that the failure comes from the
             // writer.
             static const CTMuint indices[3] = {0, 1, 2};
             static const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
             ctmDefineMesh(c, positions, 3, indices, 1, nullptr);
             // Taking 0 bytes of a larger request counts as a failed write.
             ctmSaveCustom(
                 c, [](const void*, CTMuint, void*) -> CTMuint { return 0; }, nullptr);
         },
         CTM_FILE_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Context context = newContext(c.mode);
        c.call(context.get());
        EXPECT_EQ(ctmGetError(context.get()), c.expected);
        EXPECT_EQ(ctmGetError(context.get()), CTM_NONE) << "an error is reported once";
    }

    // A null context is ignored everywhere.
    EXPECT_EQ(ctmGetError(nullptr), CTM_INVALID_CONTEXT);
    EXPECT_EQ(ctmGetInteger(nullptr, CTM_VERTEX_COUNT), 0u);
    EXPECT_EQ(ctmGetFloatArray(nullptr, CTM_VERTICES), nullptr);
    // The user data is null too, so this call would crash if the callback were reached.
    ctmLoadCustom(nullptr, &ByteSource::read, nullptr);
    ctmFreeContext(nullptr);
    EXPECT_STREQ(ctmErrorString(CTM_LZMA_ERROR), "CTM_LZMA_ERROR");
    EXPECT_STREQ(ctmErrorString(CTM_UNSUPPORTED_FORMAT_VERSION), "CTM_UNSUPPORTED_FORMAT_VERSION");
    // Values outside the known codes get a fixed text, so the result can be printed without a null
    // check.
    EXPECT_STREQ(ctmErrorString(CTMenum(99)), "Unknown error code");
}

TEST(MeshCodec, MapsAreNumberedInTheOrderTheyAreAddedAndFoundByName)
{
    // The map functions called below take no lengths: for 3 vertices, a UV map needs 6 floats and
    // an attribute map 12.
    const MeshData mesh = triangleMesh();
    const float uv[6] = {};
    const float colors[12] = {};
    Context context = newContext(CTM_EXPORT);
    ctmDefineMesh(context.get(), mesh.mPositions.data(), 3, mesh.mIndices.data(), 1, nullptr);
    EXPECT_EQ(ctmAddUVMap(context.get(), uv, "first", "first.png"), CTM_UV_MAP_1);
    // Ids within one kind follow each other, so the second UV map is CTM_UV_MAP_1 + 1. Attribute
    // maps are numbered separately, starting from their own first id.
    EXPECT_EQ(ctmAddUVMap(context.get(), uv, "second", nullptr), CTMenum(0x0701));
    EXPECT_EQ(ctmAddAttribMap(context.get(), colors, "colors"), CTM_ATTRIB_MAP_1);
    EXPECT_EQ(ctmGetNamedUVMap(context.get(), "second"), CTMenum(0x0701));
    // An unknown name yields CTM_NONE instead of an id.
    EXPECT_EQ(ctmGetNamedUVMap(context.get(), "third"), CTM_NONE);
    EXPECT_EQ(ctmGetNamedAttribMap(context.get(), "colors"), CTM_ATTRIB_MAP_1);
    // These are the defaults that apply until a precision is set for the map.
    EXPECT_FLOAT_EQ(ctmGetUVMapFloat(context.get(), CTM_UV_MAP_1, CTM_PRECISION), 1.0f / 4096);
    EXPECT_FLOAT_EQ(ctmGetAttribMapFloat(context.get(), CTM_ATTRIB_MAP_1, CTM_PRECISION), 1.0f / 256);

    // Saved and loaded, names and file names travel with the maps; MG2 keeps the precisions too.
    ctmCompressionMethod(context.get(), CTM_METHOD_MG2);
    // Only the second map is changed, and to a value other than the default, so finding 0.125
    // after loading proves that it came from the stream.
    ctmUVCoordPrecision(context.get(), CTMenum(0x0701), 0.125f);
    Bytes bytes;
    ctmSaveCustom(context.get(), &appendBytes, &bytes);
    ASSERT_EQ(ctmGetError(context.get()), CTM_NONE);
    Context loaded = newContext(CTM_IMPORT);
    ByteSource source{bytes};
    ctmLoadCustom(loaded.get(), &ByteSource::read, &source);
    ASSERT_EQ(ctmGetError(loaded.get()), CTM_NONE);
    EXPECT_STREQ(ctmGetUVMapString(loaded.get(), CTM_UV_MAP_1, CTM_FILE_NAME), "first.png");
    EXPECT_STREQ(ctmGetUVMapString(loaded.get(), CTMenum(0x0701), CTM_NAME), "second");
    // A map added without a file name reports null after loading, not an empty string.
    EXPECT_EQ(ctmGetUVMapString(loaded.get(), CTMenum(0x0701), CTM_FILE_NAME), nullptr);
    EXPECT_FLOAT_EQ(ctmGetUVMapFloat(loaded.get(), CTMenum(0x0701), CTM_PRECISION), 0.125f);
    EXPECT_STREQ(ctmGetAttribMapString(loaded.get(), CTM_ATTRIB_MAP_1, CTM_NAME), "colors");
    EXPECT_EQ(ctmGetInteger(loaded.get(), CTM_COMPRESSION_METHOD), CTM_METHOD_MG2);
}

TEST(MeshCodec, StreamLayoutDetails)
{
    // Triangles are stored rotated to start at their smallest index, winding kept; MG1 keeps vertex order.
    MeshData mesh = makeMesh({10, false, 0, 0}, 5);
    // Rotation turns 5, 2, 9 into 2, 9, 5, which keeps the cyclic order. Sorting to 2, 5, 9 would
    // flip the triangle.
    mesh.mIndices = {5, 2, 9};
    EncodeOptions options;
    Bytes bytes = encodeMesh(mesh, options);
    EXPECT_EQ(decodeMesh(bytes).mIndices, (std::vector<uint32_t>{2, 9, 5}));
    // An absent comment is a zero length; a comment travels.
    EXPECT_EQ(uintAt(bytes, kCommentLength), 0u);
    options.mComment = "made here";
    bytes = encodeMesh(mesh, options);
    Context context = newContext(CTM_IMPORT);
    ByteSource source{bytes};
    ctmLoadCustom(context.get(), &ByteSource::read, &source);
    EXPECT_STREQ(ctmGetString(context.get(), CTM_FILE_COMMENT), "made here");

    // Coincident vertices have an empty bounding box and a grid of 4 x 4 x 4.
    MeshData point;
    // All three vertices are the same point, so minimum and maximum coincide on each axis and the
    // grid cannot be sized from the extent of the box.
    point.mPositions = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    point.mIndices = {0, 1, 2};
    // Also drops the comment, which would otherwise shift the body and make the offset of the
    // divisions wrong.
    options = {};
    options.mMethod = CTM_METHOD_MG2;
    bytes = encodeMesh(point, options);
    EXPECT_EQ(uintAt(bytes, kDivisions), 4u);
    EXPECT_EQ(uintAt(bytes, kDivisions + 4), 4u);
    EXPECT_EQ(uintAt(bytes, kDivisions + 8), 4u);

    // The relative precision is the factor times the mean edge length.
    const MeshData triangle = triangleMesh();
    Context exporter = newContext(CTM_EXPORT);
    ctmDefineMesh(exporter.get(), triangle.mPositions.data(), 3, triangle.mIndices.data(), 1, nullptr);
    // Has to follow the mesh definition, because the edge lengths are taken from it; without a
    // mesh the call records CTM_INVALID_MESH.
    ctmVertexPrecisionRel(exporter.get(), 0.1f);
    // The mean edge is (1 + 1 + 1.41421) / 3 = 1.13807, which gives a precision of about 0.113807.
    EXPECT_NEAR(ctmGetFloat(exporter.get(), CTM_VERTEX_PRECISION), 0.1f * (2.0f + std::sqrt(2.0f)) / 3.0f, 1e-6f);
}

TEST(MeshCodec, InterleavedRecordsPlaceEachMapAndConvertAttributesToBytes)
{
    MeshData mesh = triangleMesh();
    mesh.mNormals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    // Covers the conversion to bytes: 1.5 is clamped to 255, -0.2 to 0, 0.5 * 255 = 127.5 is
    // truncated to 127, and 1.0 gives 255.
    mesh.mAttribMaps = {{1.5f, -0.2f, 0.5f, 1.0f, 0, 0, 0, 0, 0, 0, 0, 0}};
    mesh.mAttribNames = {"colors"};
    mesh.mUVMaps = {{0.25f, 0.5f, 0, 0, 0, 0}, {0.75f, 1.0f, 0, 0, 0, 0}};
    mesh.mUVNames = {"a", "b"};
    EncodeOptions options;
    // RAW stores the floats unrounded, which the exact comparisons below rely on.
    options.mMethod = CTM_METHOD_RAW;
    const Bytes bytes = encodeMesh(mesh, options);

    Context context = newContext(CTM_IMPORT_INTERLEAVED);
    ByteSource source{bytes};
    ctmLoadCustom(context.get(), &ByteSource::read, &source);
    ASSERT_EQ(ctmGetError(context.get()), CTM_NONE);
    // Default layout: position, normal, the attribute as 4 bytes at 24, the UV maps at 28 and 36; stride 44.
    const auto* records =
        reinterpret_cast<const unsigned char*>(ctmGetFloatArray(context.get(), CTM_INTERLEAVED_VERTICES));
    ASSERT_NE(records, nullptr);
    const unsigned char expectedColor[4] = {255, 0, 127, 255};
    EXPECT_EQ(std::memcmp(records + 24, expectedColor, 4), 0);
    float uv[4];
    // One copy of 16 bytes spans both UV maps, 28 to 35 and 36 to 43, since they lie next to each
    // other.
    std::memcpy(uv, records + 28, 16);
    EXPECT_EQ(uv[0], 0.25f);
    EXPECT_EQ(uv[1], 0.5f);
    EXPECT_EQ(uv[2], 0.75f);
    EXPECT_EQ(uv[3], 1.0f);
    float second[3];
    // The second record starts at 12 + 12 + 4 + 8 + 8 = 44. Finding the second vertex's x of 1
    // there confirms the stride.
    std::memcpy(second, records + 44, 12);
    EXPECT_EQ(second[0], 1.0f);
    // A 32-bit delivery has no 16-bit array.
    EXPECT_EQ(ctmGetShortIntegerArray(context.get(), CTM_INDICES), nullptr);
    // The refused request also records an error. Reading it here clears it before the 32-bit array
    // is requested.
    EXPECT_EQ(ctmGetError(context.get()), CTM_INVALID_ARGUMENT);
    EXPECT_NE(ctmGetIntegerArray(context.get(), CTM_INDICES), nullptr);
}

// MG1 carries floats as bit patterns, so a writer other than ours can store values that are not finite in
// any array; the load refuses them wherever they sit, in both import modes (the interleaved one stores the
// attribute map as bytes, through another path).
TEST(MeshCodec, FloatsThatAreNotFiniteFailAnMG1Load)
{
    MeshData mesh = triangleMesh();
    mesh.mNormals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    mesh.mUVMaps = {{0, 0, 1, 0, 0, 1}};
    mesh.mUVNames = {"uv"};
    mesh.mAttribMaps = {std::vector<float>(12, 0.5f)};
    mesh.mAttribNames = {"color"};
    EncodeOptions mg1;
    mg1.mMethod = CTM_METHOD_MG1;
    const Bytes header = encodeMesh(mesh, mg1);
    // The first kBody bytes are copied below, so the stream must be at least that long.
    ASSERT_GT(header.size(), kBody);

    // The same body as our writer's, with one value replaced.
    auto streamWith = [&](std::vector<float>& array, size_t at, float value) {
        // The arrays belong to the shared mesh, so the value is changed in place and put back
        // before returning; otherwise later cases would inherit it.
        const float kept = array[at];
        array[at] = value;
        // Only the header is reused. Its counts and flags announce normals, one UV map and one
        // attribute map, so the chunks written below must match.
        Bytes bytes(header.begin(), header.begin() + kBody);
        QxCTMStream stream(&appendBytes, &bytes);
        // Copies the floats into integers bit for bit, which preserves NaN and infinity. The two
        // sizes multiply to the number of values: 9 * 1 for positions, 3 * 3 for normals, 3 * 2
        // for UVs and 3 * 4 for attributes.
        auto packed = [&](const std::vector<float>& values, size_t n, size_t k) {
            std::vector<uint32_t> bits(values.size());
            std::memcpy(bits.data(), values.data(), 4 * bits.size());
            EXPECT_EQ(stream.writePacked(bits.data(), n, k, 4, false, 1), CTM_NONE);
        };
        const uint32_t triangle[3] = {0, 1, 2};
        // The chunks go in a fixed order: indices, positions, normals, UV maps, attribute maps.
        EXPECT_TRUE(stream.writeTag("INDX"));
        EXPECT_EQ(stream.writePacked(triangle, 1, 3, 4, false, 1), CTM_NONE);
        EXPECT_TRUE(stream.writeTag("VERT"));
        packed(mesh.mPositions, 9, 1);
        EXPECT_TRUE(stream.writeTag("NORM"));
        packed(mesh.mNormals, 3, 3);
        // A UV map carries two strings, its name and its file name, while an attribute map has
        // just a name.
        EXPECT_TRUE(stream.writeTag("TEXC") && stream.writeString("uv") && stream.writeString(""));
        packed(mesh.mUVMaps[0], 3, 2);
        EXPECT_TRUE(stream.writeTag("ATTR") && stream.writeString("color"));
        packed(mesh.mAttribMaps[0], 3, 4);
        array[at] = kept;
        return bytes;
    };

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        // Refers to an array inside the mesh, because streamWith() modifies that array and then
        // packs the whole mesh.
        std::vector<float>& array;
        // Counts single floats, not vertices: 8 in the positions is the z of the last vertex, 11
        // in the attributes the last component.
        size_t at;
        float value;
        CTMenum expected;
    };
    // The first two rows must load: the largest finite magnitude and the smallest subnormal have
    // extreme exponents but are finite. The others place bad values at the first, a middle or the
    // last element, and with either sign, so a check that skips an end or ignores the sign is
    // noticed.
    const Case cases[] = {
        {"finite extremes", mesh.mPositions, 8, -std::numeric_limits<float>::max(), CTM_NONE},
        {"smallest subnormal", mesh.mNormals, 4, std::numeric_limits<float>::denorm_min(), CTM_NONE},
        {"position not a number", mesh.mPositions, 0, nan, CTM_INVALID_MESH},
        {"last position infinite", mesh.mPositions, 8, infinity, CTM_INVALID_MESH},
        {"normal infinite", mesh.mNormals, 4, -infinity, CTM_INVALID_MESH},
        {"UV not a number", mesh.mUVMaps[0], 5, -nan, CTM_INVALID_MESH},
        {"attribute infinite", mesh.mAttribMaps[0], 11, infinity, CTM_INVALID_MESH},
    };
    for (const Case& c : cases) {
        // One stream serves both import modes, as loading does not alter it.
        const Bytes bytes = streamWith(c.array, c.at, c.value);
        for (CTMenum mode : {CTM_IMPORT, CTM_IMPORT_INTERLEAVED}) {
            SCOPED_TRACE(::testing::Message() << c.name << (mode == CTM_IMPORT ? "" : ", interleaved"));
            EXPECT_EQ(loadError(bytes, mode), c.expected);
        }
    }
}

TEST(MeshCodec, FilesRoundTripAndMissingFilesFail)
{
    TempDir dir;
    const MeshData mesh = makeMesh({50, true, 1, 1}, 11);
    Context exporter = newContext(CTM_EXPORT);
    // Only positions, indices and normals are handed over; the maps of the generated mesh are not
    // added to this context.
    ctmDefineMesh(exporter.get(), mesh.mPositions.data(), CTMuint(mesh.vertexCount()), mesh.mIndices.data(),
                  CTMuint(mesh.triangleCount()), mesh.mNormals.data());
    ctmSave(exporter.get(), dir.file("mesh.ctm").c_str());
    ASSERT_EQ(ctmGetError(exporter.get()), CTM_NONE);

    Context importer = newContext(CTM_IMPORT);
    ctmLoad(importer.get(), dir.file("mesh.ctm").c_str());
    ASSERT_EQ(ctmGetError(importer.get()), CTM_NONE);
    // Compared exactly, which works because the method used when none is chosen returns positions
    // without loss.
    EXPECT_EQ(meshOf(importer.get()).mPositions, mesh.mPositions);

    // Reuses a context that already holds a mesh: a failed load must drop the earlier one instead
    // of leaving it in place.
    ctmLoad(importer.get(), dir.file("missing.ctm").c_str());
    EXPECT_EQ(ctmGetError(importer.get()), CTM_FILE_ERROR);
    EXPECT_EQ(ctmGetInteger(importer.get(), CTM_VERTEX_COUNT), 0u);

    // Interleaved records load from a file as from a callback.
    Context interleaved = newContext(CTM_IMPORT_INTERLEAVED);
    ctmLoad(interleaved.get(), dir.file("mesh.ctm").c_str());
    ASSERT_EQ(ctmGetError(interleaved.get()), CTM_NONE);
    EXPECT_EQ(ctmGetInteger(interleaved.get(), CTM_VERTEX_COUNT), mesh.vertexCount());
    const float* records = ctmGetFloatArray(interleaved.get(), CTM_INTERLEAVED_VERTICES);
    ASSERT_NE(records, nullptr);
    // A record begins with the position, so its first three floats are those of the first vertex.
    EXPECT_EQ(std::vector<float>(records, records + 3),
              std::vector<float>(mesh.mPositions.begin(), mesh.mPositions.begin() + 3));
    ctmLoad(interleaved.get(), dir.file("missing.ctm").c_str());
    EXPECT_EQ(ctmGetError(interleaved.get()), CTM_FILE_ERROR);
    // The directory does not exist, so the file cannot be created, and the save must report that
    // although the context holds a valid mesh.
    ctmSave(exporter.get(), dir.file("no/such/dir/mesh.ctm").c_str());
    EXPECT_EQ(ctmGetError(exporter.get()), CTM_FILE_ERROR);
}
