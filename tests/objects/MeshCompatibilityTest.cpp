/*
 * Checks that two independent decoders agree on the same compressed mesh stream, and that the
 * result is still the mesh that went in. Each test builds a seeded mesh in memory, turns it into a
 * stream, decodes that stream with decodeMesh and with referenceDecode, and passes both results to
 * expectSameDecoding. Vertices are then paired by grid position where their order may have
 * changed, so triangles and positions can be compared with the source. The tests share no state;
 * the first keeps its files in a TempDir of its own.
 */
#include "objects/MeshCodecSupport.h"
#include "objects/ReferenceMeshCodec.h"

#include "bytearrays/QxByteArray.h"
#include "renderer/QxCTMBuffer.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxVertexBuffer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

// Our codec against the reference tools: streams the reference converter writes from meshes the test writes
// as text files, and streams we write read by the reference library.

using namespace QxCTM;

namespace {

Bytes readFile(const std::string& path)
{
    // Binary mode and stream buffer iterators keep every byte, including those that look like
    // whitespace or line ends. A file that cannot be opened gives empty Bytes, not an error.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every attribute the converter reads from a polygon file: normals, one UV map, colours as bytes.
std::string plyText(const MeshData& mesh)
{
    std::ostringstream out;
    // Nine significant digits are enough for any float to survive the trip through decimal text
    // unchanged.
    out.precision(9);
    out << "ply\nformat ascii 1.0\nelement vertex " << mesh.vertexCount()
        << "\nproperty float x\nproperty float y\nproperty float z\n"
           "property float nx\nproperty float ny\nproperty float nz\n"
           "property float s\nproperty float t\n"
           "property uchar red\nproperty uchar green\nproperty uchar blue\n"
        << "element face " << mesh.triangleCount() << "\nproperty list uchar int vertex_indices\nend_header\n";
    for (size_t v = 0; v < mesh.vertexCount(); ++v) {
        // The columns must follow the property order declared in the header. The mesh needs
        // normals, a UV map and an attribute map, because their first entries are read without a
        // check.
        out << mesh.mPositions[3 * v] << ' ' << mesh.mPositions[3 * v + 1] << ' ' << mesh.mPositions[3 * v + 2]
            << ' ' << mesh.mNormals[3 * v] << ' ' << mesh.mNormals[3 * v + 1] << ' ' << mesh.mNormals[3 * v + 2]
            << ' ' << mesh.mUVMaps[0][2 * v] << ' ' << mesh.mUVMaps[0][2 * v + 1];
        // The cast truncates, so 0.5 becomes 127, and the fourth attribute component is dropped.
        // Colours therefore cannot be compared with the source mesh, only between the two
        // decoders.
        for (int c = 0; c < 3; ++c)
            out << ' ' << int(mesh.mAttribMaps[0][4 * v + size_t(c)] * 255.0f);
        out << '\n';
    }
    for (size_t t = 0; t < mesh.triangleCount(); ++t)
        out << "3 " << mesh.mIndices[3 * t] << ' ' << mesh.mIndices[3 * t + 1] << ' ' << mesh.mIndices[3 * t + 2]
            << '\n';
    return out.str();
}

std::string objText(const MeshData& mesh)
{
    std::ostringstream out;
    out.precision(9);
    for (size_t v = 0; v < mesh.vertexCount(); ++v)
        out << "v " << mesh.mPositions[3 * v] << ' ' << mesh.mPositions[3 * v + 1] << ' '
            << mesh.mPositions[3 * v + 2] << '\n';
    for (size_t t = 0; t < mesh.triangleCount(); ++t) {
        out << 'f';
        // OBJ counts vertices from 1, so the triangle 0 1 24 is written as "f 1 2 25".
        for (int k = 0; k < 3; ++k)
            out << ' ' << mesh.mIndices[3 * t + size_t(k)] + 1;
        out << '\n';
    }
    return out.str();
}

std::string offText(const MeshData& mesh)
{
    std::ostringstream out;
    out.precision(9);
    out << "OFF\n" << mesh.vertexCount() << ' ' << mesh.triangleCount() << " 0\n";
    for (size_t v = 0; v < mesh.vertexCount(); ++v)
        out << mesh.mPositions[3 * v] << ' ' << mesh.mPositions[3 * v + 1] << ' ' << mesh.mPositions[3 * v + 2]
            << '\n';
    for (size_t t = 0; t < mesh.triangleCount(); ++t)
        out << "3 " << mesh.mIndices[3 * t] << ' ' << mesh.mIndices[3 * t + 1] << ' ' << mesh.mIndices[3 * t + 2]
            << '\n';
    return out.str();
}

// Runs the converter; true when it succeeded.
bool convert(const std::string& input, const std::string& output, const std::string& options)
{
    // Quotes keep paths with spaces whole, while the options stay unquoted so that the shell
    // splits them into separate arguments.
    const std::string command =
        std::string(QX_MESH_CONVERTER) + " '" + input + "' '" + output + "' " + options + " > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Both decoders of one stream agree: exactly for RAW and MG1, within float rounding for MG2, whose normals
// go through trigonometry that two builds need not round alike.
void expectSameDecoding(const MeshData& ours, const MeshData& reference, bool exact)
{
    // A failed ASSERT leaves only this helper, and the calling test carries on. The size checks
    // come first because the loops below index the reference maps by the counts of ours.
    ASSERT_EQ(ours.vertexCount(), reference.vertexCount());
    EXPECT_EQ(ours.mIndices, reference.mIndices);
    EXPECT_EQ(ours.mUVNames, reference.mUVNames);
    EXPECT_EQ(ours.mAttribNames, reference.mAttribNames);
    ASSERT_EQ(ours.mNormals.size(), reference.mNormals.size());
    ASSERT_EQ(ours.mUVMaps.size(), reference.mUVMaps.size());
    ASSERT_EQ(ours.mAttribMaps.size(), reference.mAttribMaps.size());
    // Vertex v is compared with vertex v: both decoders must deliver the same order, even where
    // the encoder rearranged the source mesh.
    std::vector<uint32_t> identity(ours.vertexCount());
    for (size_t v = 0; v < identity.size(); ++v)
        identity[v] = uint32_t(v);
    const float tolerance = exact ? 0.0f : 1e-5f;
    EXPECT_LE(maxDifference(reference.mPositions, ours.mPositions, 3, identity), tolerance);
    EXPECT_LE(maxDifference(reference.mNormals, ours.mNormals, 3, identity), exact ? 0.0f : 1e-4f);
    for (size_t m = 0; m < ours.mUVMaps.size(); ++m)
        EXPECT_LE(maxDifference(reference.mUVMaps[m], ours.mUVMaps[m], 2, identity), tolerance);
    for (size_t m = 0; m < ours.mAttribMaps.size(); ++m)
        EXPECT_LE(maxDifference(reference.mAttribMaps[m], ours.mAttribMaps[m], 4, identity), tolerance);
}

} // namespace

TEST(MeshCompatibility, ConverterStreamsDecodeToTheReferenceArrays)
{
    TempDir dir;
    const MeshData mesh = makeMesh({500, true, 1, 1}, 21);
    const std::string inputs[] = {dir.write("mesh.ply", plyText(mesh)), dir.write("mesh.obj", objText(mesh)),
                                  dir.write("mesh.off", offText(mesh))};
    struct Method
    {
        const char* options;
        bool exact;
        // The absolute position step, which must equal the --vprec value in options. Zero means
        // there is no such step to check against, as for the exact methods and the relative
        // precision case.
        float precision;
    };
    const Method methods[] = {
        {"--method RAW", true, 0.0f},
        {"--method MG1 --level 6", true, 0.0f},
        {"--method MG2 --level 9 --vprec 0.001 --nprec 0.005 --tprec 0.0005 --cprec 0.004", false, 0.001f},
        {"--method MG2 --vprecrel 0.01", false, 0.0f},
    };
    for (const std::string& input : inputs) {
        for (const Method& method : methods) {
            SCOPED_TRACE(::testing::Message() << input << ' ' << method.options);
            const std::string output = dir.file("out.ctm");
            // The output name is reused in each round, so a failed conversion has to stop here
            // before a stream from an earlier round could be read.
            ASSERT_TRUE(convert(input, output, method.options));
            const Bytes stream = readFile(output);
            const ReferenceDecoding reference = referenceDecode(stream);
            ASSERT_EQ(reference.mError, "");
            CTMenum error = CTM_NONE;
            const MeshData ours = decodeMesh(stream, &error);
            ASSERT_EQ(error, CTM_NONE) << ctmErrorString(error);
            expectSameDecoding(ours, reference.mMesh, method.exact);

            // And both hold the mesh the test wrote (the converter may reorder vertices; MG2 does).
            const std::vector<uint32_t> match = matchVertices(mesh, ours);
            // This check guards the ones below. An empty match would make triangleSet skip the
            // mapping and maxDifference return 0, so the position check would pass without
            // comparing anything.
            ASSERT_EQ(match.size(), mesh.vertexCount());
            // Triangle order and starting corner may differ, but winding may not: (5, 2, 7) and
            // (2, 7, 5) count as equal, (2, 5, 7) does not.
            EXPECT_EQ(triangleSet(ours.mIndices, match), triangleSet(mesh.mIndices));
            if (method.precision > 0.0f) {
                // Rounding to a step moves a coordinate by at most half of it: 0.001 allows
                // 0.0005, plus 1e-5 for float arithmetic.
                EXPECT_LE(maxDifference(mesh.mPositions, ours.mPositions, 3, match), method.precision / 2 + 1e-5f);
            } else if (method.exact) {
                // Coordinates here reach about 22, and floats above 16 lie about 1.9e-6 apart, so
                // for those this limit accepts only identical values.
                EXPECT_LE(maxDifference(mesh.mPositions, ours.mPositions, 3, match), 1e-6f);
            }

            // The mesh buffer reads the converter's 32-bit streams too, into 16-bit indices.
            auto* bytes = new unsigned char[stream.size()];
            std::copy(stream.begin(), stream.end(), bytes);
            QxRefPtr<QxCTMBuffer> buffer(new QxCTMBuffer());
            buffer->load(QxGraphicsBuffer::eUsageStatic,
                         QxRefPtr<QxByteArray>(new QxByteArray(int32_t(stream.size()), 1, bytes, true)));
            ASSERT_NE(buffer->getVertexBuffer(), nullptr);
            EXPECT_EQ(buffer->getVertexBuffer()->getNbVertices(), int(mesh.vertexCount()));
            ASSERT_NE(buffer->getIndexBuffer(), nullptr);
            // The 500 vertices need indices no higher than 499, which fit in two bytes.
            EXPECT_EQ(buffer->getIndexBuffer()->getElementSize(), 2);
        }
    }
}

TEST(MeshCompatibility, ReferenceLibraryReadsOurStreams)
{
    // Two UV maps, unlike the text files above, so the names and order of several maps are
    // compared as well.
    const MeshData mesh = makeMesh({800, true, 2, 1}, 22);
    struct Case
    {
        CTMenum method;
        unsigned level;
    };
    for (const Case& c : {Case{CTM_METHOD_RAW, 0}, Case{CTM_METHOD_MG1, 0}, Case{CTM_METHOD_MG1, 9},
                          Case{CTM_METHOD_MG2, 1}, Case{CTM_METHOD_MG2, 9}}) {
        SCOPED_TRACE(::testing::Message() << "method " << c.method << " level " << c.level);
        EncodeOptions options;
        options.mMethod = c.method;
        options.mLevel = c.level;
        options.mComment = "written by qxmap";
        const Bytes stream = encodeMesh(mesh, options);
        const ReferenceDecoding reference = referenceDecode(stream);
        ASSERT_EQ(reference.mError, "");
        EXPECT_EQ(reference.mComment, "written by qxmap");
        const bool exact = c.method != CTM_METHOD_MG2;
        expectSameDecoding(decodeMesh(stream), reference.mMesh, exact);
        if (exact) {
            // Direct equality also demands that RAW and MG1 keep the vertex order, which is why
            // triangleSet needs no match here.
            EXPECT_EQ(reference.mMesh.mPositions, mesh.mPositions);
            EXPECT_EQ(triangleSet(reference.mMesh.mIndices), triangleSet(mesh.mIndices));
        } else {
            const std::vector<uint32_t> match = matchVertices(mesh, reference.mMesh);
            ASSERT_EQ(match.size(), mesh.vertexCount());
            EXPECT_EQ(triangleSet(reference.mMesh.mIndices, match), triangleSet(mesh.mIndices));
            // The options set no vertex precision, so this limit relies on the encoder's default
            // step being 1/1024 or finer; half of that is 1/2048, about 0.00049.
            EXPECT_LE(maxDifference(mesh.mPositions, reference.mMesh.mPositions, 3, match), 1.0f / 2048 + 1e-5f);
        }
    }
}
