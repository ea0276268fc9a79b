/*
 * Writes geometries, alone or inside a model, to the engine's archive and checks what reading them
 * gives back. A geometry stores either its vertex and index buffers or an encoded mesh that comes
 * back as a plain triangle list. Trees with entries of the wrong class are built through
 * replacement layouts, whose writers take the object to embed from one global, so a test has to
 * fill that global before it builds such a tree. Damaged meshes are made by overwriting bytes in
 * an archive that was written normally.
 */
#include "objects/MeshBufferSupport.h"

#include "bounds/QxBoundingBox.h"
#include "renderer/QxCTMBuffer.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "support/EngineArchive.h"

#include <gtest/gtest.h>

namespace {

// Gives null both when nothing was read and when the root is of another class, so one null check
// in a test covers both failures.
QxRefPtr<QxGeometry> readGeometry(EngineArchive& archive, const std::string& bytes, bool xml)
{
    QxRefPtr<QxObject> object = xml ? archive.readXml(bytes) : archive.readBinary(bytes);
    // The static_cast below checks nothing at run time, so the class name has to be compared
    // first.
    if (!object || object->getType()->mName != std::string("QxGeometry"))
        return nullptr;
    return QxRefPtr<QxGeometry>(static_cast<QxGeometry*>(object.get()));
}

std::vector<std::string> keysOf(QxArchiveNode* node)
{
    // Takes the direct children in stored order and does not go down into nested objects.
    // Comparing the result with a list therefore pins the order of the keys as well as which of
    // them are left out.
    std::vector<std::string> keys;
    for (const QxRefPtr<QxArchiveNode>& child : node->asObjectNode()->getChildren())
        keys.push_back(child->getName());
    return keys;
}

// Hand-made entries: a geometry whose "CTMBuffer" or "vertexBuffer" holds an object of another class, and a
// mesh buffer whose "data" does.
QxRefPtr<QxObject> gStrayObject;

void writeGeometryWithStrayMesh(QxObject&, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    node.addValue("primitiveType", int32_t(QxGeometry::eTriangles));
    // The flag announces the mesh entry that follows, and no vertex or index keys are written
    // beside it, so the reader has nothing else to build the geometry from.
    node.addValue("hasCTMBuffer", true);
    node.addObject("CTMBuffer", gStrayObject.get(), context);
}

void writeGeometryWithStrayVertices(QxObject&, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    node.addValue("primitiveType", int32_t(QxGeometry::eLines));
    // With the mesh flag off, the vertex buffer entry is the one in question. The index flag is
    // written as false and has no entry after it.
    node.addValue("hasCTMBuffer", false);
    node.addValue("hasVertexBuffer", true);
    node.addObject("vertexBuffer", gStrayObject.get(), context);
    node.addValue("hasIndexBuffer", false);
}

void writeMeshWithStrayData(QxObject&, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    node.addValue("usage", int32_t(1));
    node.addObject("data", gStrayObject.get(), context);
}

// Fills the read slot of the layouts below. Those layouts serve for writing; reading starts again
// from the bytes alone, which carry no pointer to this function.
bool readNothing(QxObject&, QxArchiveReadContext&)
{
    return false;
}

// The layouts carry the real class names, so the bytes announce an ordinary geometry or mesh
// buffer and just the entries inside are unusual.
const QxPropertySerializer::Layout kStrayMesh{"QxGeometry", 1, &writeGeometryWithStrayMesh, &readNothing};
const QxPropertySerializer::Layout kStrayVertices{"QxGeometry", 1, &writeGeometryWithStrayVertices, &readNothing};
const QxPropertySerializer::Layout kStrayData{"QxCTMBuffer", 1, &writeMeshWithStrayData, &readNothing};

// The archive bytes of a hand-made tree, read back.
QxRefPtr<QxObject> readHandMade(const QxPropertySerializer::Layout& layout, QxObject* object,
                                EngineArchive& archive)
{
    // Writing goes through the archive's own class and tag tables, so the tree is written against
    // the same tables the archive holds when it reads the bytes back.
    QxArchiveWriteContext context(&archive.mClasses, &archive.mTags);
    QxRefPtr<QxPropertySerializer> node(new QxPropertySerializer("root", layout));
    // The writers above ignore the object they are given. What lands in the tree is what they add
    // themselves, together with gStrayObject.
    node->serialize(object, context);
    return archive.readBinary(archive.writeTree(node.get()));
}

std::vector<uint32_t> repeated(const std::vector<uint32_t>& indices, size_t times)
{
    // Appends the whole list each time: {0, 1, 2} taken 97 times gives 291 indices, all naming the
    // same triangle. Zero times gives an empty list.
    std::vector<uint32_t> all;
    for (size_t n = 0; n < times; ++n)
        all.insert(all.end(), indices.begin(), indices.end());
    return all;
}

} // namespace

// Runs one line strip with and one without indices. The keys show that hasIndexBuffer is written
// in both cases, while the indexBuffer entry exists only when there is a buffer to store.
TEST(GeometryArchive, UncompressedGeometriesStoreTheirBuffers)
{
    EngineArchive archive;
    QxRefPtr<QxVertexBuffer> vertices = makeVertices("P3fC4b", 4);
    QxRefPtr<QxIndexBuffer> indices = makeIndices({0, 1, 2, 3}, 2);
    struct Case
    {
        QxIndexBuffer* indices;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {indices.get(),
         {"primitiveType", "hasCTMBuffer", "hasVertexBuffer", "vertexBuffer", "hasIndexBuffer", "indexBuffer"}},
        {nullptr, {"primitiveType", "hasCTMBuffer", "hasVertexBuffer", "vertexBuffer", "hasIndexBuffer"}},
    };
    for (const Case& c : cases) {
        QxRefPtr<QxGeometry> geometry(new QxGeometry(QxGeometry::eLineStrip, vertices.get(), c.indices));
        EXPECT_FALSE(geometry->isCompressed());
        EXPECT_EQ(geometry->getCTMBuffer(), nullptr);
        EXPECT_EQ(keysOf(archive.toTree(geometry.get()).get()), c.keys);
        QxRefPtr<QxGeometry> back = readGeometry(archive, archive.writeBinary(geometry.get()), false);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->getPrimitiveType(), QxGeometry::eLineStrip);
        ASSERT_NE(back->getVertexBuffer(), nullptr);
        EXPECT_EQ(back->getVertexBuffer()->getNbVertices(), 4);
        // Compares presence with presence: the strip without indices must come back without an
        // index buffer, not with an empty one.
        EXPECT_EQ(back->getIndexBuffer() != nullptr, c.indices != nullptr);
    }
}

// Every triangle primitive is stored as its list of triangles and read back as that list; what has no
// triangles keeps its buffers and type.
TEST(GeometryArchive, CompressedGeometriesReadBackAsTriangleLists)
{
    EngineArchive archive;
    QxRefPtr<QxVertexBuffer> vertices = makeVertices("P3fN3fT02f", 6);
    struct Case
    {
        const char* name;
        int type;
        std::vector<uint32_t> indices;
        // Reaches makeIndices only when the row has indices, so rows without them carry 0.
        int indexSize;
        // The expected triangles, three entries each, as indices into the original six vertices.
        std::vector<uint32_t> triangles;
    };
    // In a strip each odd triangle swaps its first two corners to keep the winding: 0 1 2 3 gives
    // (0, 1, 2) and (2, 1, 3). Degenerate triangles are dropped but still count for that parity.
    // In 0 1 2 2 3 4 5 the second and third windows vanish, so (2, 3, 4) is the fourth, an odd
    // one, and is stored as (3, 2, 4).
    const Case cases[] = {
        {"list", QxGeometry::eTriangles, {}, 0, {0, 1, 2, 3, 4, 5}},
        {"indexed list", QxGeometry::eTriangles, {5, 2, 0, 1, 3, 4}, 4, {5, 2, 0, 1, 3, 4}},
        {"strip", QxGeometry::eTriangleStrip, {}, 0, {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5}},
        {"indexed strip with a degenerate stitch",
         QxGeometry::eTriangleStrip,
         {0, 1, 2, 2, 3, 4, 5},
         2,
         {0, 1, 2, 3, 2, 4, 3, 4, 5}},
        {"fan", QxGeometry::eTriangleFan, {}, 0, {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5}},
        {"indexed fan", QxGeometry::eTriangleFan, {3, 0, 1, 2}, 2, {3, 0, 1, 3, 1, 2}},
        // More triangles per vertex than the codec stores: the buffers are written instead.
        {"97 triangles over 6 vertices", QxGeometry::eTriangles, repeated({0, 1, 2}, 97), 2,
         repeated({0, 1, 2}, 97)},
    };
    for (const Case& c : cases) {
        // An empty list means no index buffer at all, so the geometry uses its vertices in order.
        QxRefPtr<QxIndexBuffer> indices = c.indices.empty() ? nullptr : makeIndices(c.indices, c.indexSize);
        QxRefPtr<QxGeometry> geometry(new QxGeometry(c.type, vertices.get(), indices.get(), true));
        // Holds for the row with 97 triangles too: the geometry counts as compressed even though
        // its buffers are what gets written.
        ASSERT_TRUE(geometry->isCompressed());
        ASSERT_NE(geometry->getCTMBuffer(), nullptr);
        EXPECT_EQ(geometry->getVertexBuffer(), vertices.get()) << "the geometry still draws its own buffers";
        for (bool xml : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.name << (xml ? " in XML" : " in binary"));
            const std::string bytes = xml ? archive.writeXml(geometry.get()) : archive.writeBinary(geometry.get());
            QxRefPtr<QxGeometry> read = readGeometry(archive, bytes, xml);
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->getPrimitiveType(), QxGeometry::eTriangles);
            EXPECT_FALSE(read->isCompressed()) << "a read geometry stores its decoded buffers when written again";
            ASSERT_NE(read->getVertexBuffer(), nullptr);
            ASSERT_NE(read->getIndexBuffer(), nullptr);
            // Each index list is resolved through its own vertex buffer, so the corners are
            // compared and the decoded mesh may number its vertices differently.
            EXPECT_EQ(trianglesOf(*read->getVertexBuffer(), indicesOf(*read->getIndexBuffer())),
                      trianglesOf(*vertices, c.triangles));
        }
        // A clone is compressed again, from the same buffers.
        QxRefPtr<QxGeometry> clone(geometry->clone());
        EXPECT_TRUE(clone->isCompressed());
        EXPECT_EQ(clone->getVertexBuffer(), vertices.get());
        ASSERT_NE(clone->getCTMBuffer(), nullptr);
        EXPECT_NE(clone->getCTMBuffer(), geometry->getCTMBuffer());
    }

    // Asks for compression on lines, which have no triangles to encode. The keys must be those of
    // an uncompressed geometry without indices.
    QxRefPtr<QxGeometry> lines(new QxGeometry(QxGeometry::eLines, vertices.get(), nullptr, true));
    EXPECT_EQ(keysOf(archive.toTree(lines.get()).get()),
              (std::vector<std::string>{"primitiveType", "hasCTMBuffer", "hasVertexBuffer", "vertexBuffer",
                                        "hasIndexBuffer"}));
    QxRefPtr<QxGeometry> read = readGeometry(archive, archive.writeBinary(lines.get()), false);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getPrimitiveType(), QxGeometry::eLines);
    EXPECT_NE(read->getVertexBuffer(), nullptr);
}

// Tells apart two outcomes of a wrong entry: a stray vertex buffer is dropped and the geometry
// still reads, while a stray mesh, or stray data inside a mesh, makes the whole read give null.
TEST(GeometryArchive, EntriesOfAnotherClass)
{
    EngineArchive archive;
    // The layouts hold plain function pointers, which cannot capture anything, so the object
    // reaches the writers through the global. A geometry is neither a vertex buffer, a mesh buffer
    // nor a byte array, so it is wrong in all three places.
    gStrayObject = new QxGeometry(QxGeometry::ePoints, nullptr, nullptr);
    QxRefPtr<QxGeometry> geometry(new QxGeometry());
    QxRefPtr<QxCTMBuffer> mesh(new QxCTMBuffer());

    // A vertex buffer entry of another class is ignored.
    QxRefPtr<QxObject> read = readHandMade(kStrayVertices, geometry.get(), archive);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(static_cast<QxGeometry*>(read.get())->getVertexBuffer(), nullptr);
    EXPECT_EQ(static_cast<QxGeometry*>(read.get())->getPrimitiveType(), QxGeometry::eLines);
    // A compressed mesh entry must be a mesh buffer, and a mesh buffer's data a byte array.
    EXPECT_EQ(readHandMade(kStrayMesh, geometry.get(), archive), nullptr);
    EXPECT_EQ(readHandMade(kStrayData, mesh.get(), archive), nullptr);
    // Releases the geometry here instead of leaving it to the destruction of globals at exit.
    gStrayObject = nullptr;
}

// A model whose compressed mesh fails to decode still reads, but the batch over the geometry left without
// buffers fails: its slot stays empty, so it draws nothing and bounds nothing.
TEST(GeometryArchive, UndecodableMeshLeavesAGeometryWithoutBuffersAndAnEmptyBatchSlot)
{
    EngineArchive archive;
    QxRefPtr<QxVertexBuffer> vertices = makeVertices("P3fC4b", 12);
    QxRefPtr<QxGeometry> compressed(new QxGeometry(QxGeometry::eTriangles, vertices.get(), nullptr, true));
    QxRefPtr<QxModel> model(new QxModel());
    model->addRenderBatch(new QxRenderBatch(compressed.get()));
    std::string bytes = archive.writeBinary(model.get());
    // An OpenCTM stream begins with these four characters, so their place in the archive gives the
    // base for offsets into the stream.
    const size_t stream = bytes.find("OCTM");
    ASSERT_NE(stream, std::string::npos);

    // The untouched bytes must give a vertex buffer first; otherwise its absence further down
    // would prove nothing about the damage.
    QxRefPtr<QxObject> intact = archive.readBinary(bytes);
    ASSERT_NE(intact, nullptr);
    EXPECT_NE(static_cast<QxModel*>(intact.get())->getRenderBatches()[0]->getGeometry()->getVertexBuffer(),
              nullptr);

    // The packed size of the vertex chunk (after the 36-byte header, the 48-byte grid chunk and the tag) made
    // larger than the stream.
    const uint32_t huge = 0x7FFFFFFF;
    // The offset is 36 + 48 + 4 = 88. Four bytes replace four, so the archive keeps its length and
    // everything after the size stays where it was.
    bytes.replace(stream + 88, 4, reinterpret_cast<const char*>(&huge), 4);
    QxRefPtr<QxObject> object = archive.readBinary(bytes);
    ASSERT_NE(object, nullptr);
    const auto& batches = static_cast<QxModel*>(object.get())->getRenderBatches();
    // The list keeps its one slot with null in it, so code that walks the batches of a read model
    // has to expect null entries.
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0], nullptr);

    // The geometry on its own reads, without buffers.
    std::string alone = archive.writeBinary(compressed.get());
    const size_t aloneStream = alone.find("OCTM");
    ASSERT_NE(aloneStream, std::string::npos);
    alone.replace(aloneStream + 88, 4, reinterpret_cast<const char*>(&huge), 4);
    QxRefPtr<QxObject> read = archive.readBinary(alone);
    ASSERT_NE(read, nullptr);
    auto* geometry = static_cast<QxGeometry*>(read.get());
    EXPECT_EQ(geometry->getVertexBuffer(), nullptr);
    EXPECT_EQ(geometry->getIndexBuffer(), nullptr);
    EXPECT_EQ(geometry->getPrimitiveType(), QxGeometry::eTriangles);
    // A fresh box stays invalid until something expands it, so this shows that the model's null
    // slot is passed over and adds no extent.
    QxRefPtr<QxBoundingBox> bound(new QxBoundingBox());
    bound->expandByModel(static_cast<QxModel*>(object.get()));
    EXPECT_FALSE(bound->isValid());
}
