/*
 * Writes data layouts, switches and levels of detail to archives and reads them back, in binary
 * and XML, and checks that broken archives are refused or passed over in part. Sound objects go
 * through the archive manager both ways. For broken or older archives the fixture builds the node
 * tree itself, lets the test edit it, writes it as binary and has the manager read it. The edits
 * address children by position, so they depend on the order in which the serializers write
 * properties. The last test covers the writer that puts a layout index and its chunks into one
 * file.
 */
#include "SceneTestHelpers.h"

#include "archive/QxArchiveFilterRegistry.h"
#include "archive/QxArchiveNullFilter.h"
#include "archive/QxArchiveObjectNode.h"
#include "archive/QxArchiveValue.h"
#include "archive/QxArchiveWriter.h"
#include "archivemanager/QxArchiveManager.h"
#include "binarystreams/QxArchiveBinaryOutputStream.h"
#include "bytearrays/QxByteArray.h"
#include "layerdata/QxDataLayout.h"
#include "layerdata/QxDataLayoutWriter.h"
#include "layerdata/QxLibraryLayout.h"
#include "lod/QxLOD.h"
#include "lod/QxSwitch.h"
#include "scene/QxSpatialTagMap.h"
#include "serializers/QxArchiveReadContext.h"
#include "serializers/QxArchiveWriteContext.h"
#include "tiles/QxQuadtreeLayout.h"

#include <functional>
#include <limits>
#include <sstream>

namespace {

class LayoutArchiveTest : public ::testing::Test
{
protected:
    // Serves the writer that readEdited makes by hand; roundTrip goes through the manager and does
    // not use this registry.
    LayoutArchiveTest() { mFilters.registerFilter("null", new QxArchiveNullFilter()); }

    // A failed write is reported but does not stop the helper, so callers must still check the
    // returned object for null.
    QxRefPtr<QxObject> roundTrip(QxObject* object, const std::string& format)
    {
        std::stringstream stream;
        EXPECT_TRUE(mManager.serialize(object, stream, format));
        return mManager.deserialize(stream, format);
    }

    // The object's archive tree (of the given serializer version, 0 the newest), changed by `edit`, read
    // back.
    QxRefPtr<QxObject> readEdited(QxObject* object, const std::function<void(QxArchiveObjectNode&)>& edit,
                                  uint32_t version = 0)
    {
        QxArchiveWriteContext context(&mManager.getClassRegistry(), &mTags);
        QxRefPtr<QxArchiveNode> root;
        if (version == 0) {
            root = context.createObjectNode("root", object);
        } else {
            // createObjectNode takes no version, so an older tree is put together by hand: the
            // registry makes a node of the wanted version, which gets the object's id from the
            // context and then serializes the object.
            root = mManager.getClassRegistry().create(object->getType()->mName, "root", version);
            bool isNew = false;
            root->asObjectNode()->setObjectId(context.getObjectId(object, isNew));
            root->asObjectNode()->serialize(object, context);
        }
        // The edit comes after the serializers have finished and before anything is written, so
        // the bytes carry the change and the object itself stays as it was.
        edit(*root->asObjectNode());
        std::stringstream stream;
        QxArchiveWriter writer(&mFilters);
        EXPECT_TRUE(writer.writeHeader(new QxArchiveBinaryOutputStream(&stream, mManager.getValueTypeIds())));
        writer.writeNode(root.get());
        // flush is not tried when the filters fail. The stream was written by the binary output
        // stream, so it is read back as "bin".
        EXPECT_TRUE(writer.applyFilters() && writer.flush());
        return mManager.deserialize(stream, "bin");
    }

    static std::vector<std::string> childNames(const QxArchiveObjectNode& node)
    {
        std::vector<std::string> names;
        for (const auto& child : node.getChildren())
            names.push_back(child->getName());
        return names;
    }

    // Declared before the manager, which is given its address: members are built in this order and
    // destroyed in reverse, so the map outlives the manager.
    QxSpatialTagMap mTags;
    QxArchiveManager mManager{&mTags, nullptr, 2};
    QxArchiveFilterRegistry mFilters;
};

// The tree's children are edited in place to make archives that a writer would not produce.
std::vector<QxRefPtr<QxArchiveNode>>& editChildren(QxArchiveObjectNode& node)
{
    return const_cast<std::vector<QxRefPtr<QxArchiveNode>>&>(node.getChildren());
}

// T is deduced from the argument and has to be the stored type, so a float property needs 0.0f and
// not 0. On a null cast the assertion leaves this helper alone: the calling edit goes on with the
// value unchanged.
template <class T> void setValue(QxArchiveObjectNode& node, uint32_t index, const T& value)
{
    auto* child = const_cast<QxArchiveValue<T>*>(QxArchiveValue<T>::cast(node.getChild(index)));
    ASSERT_NE(child, nullptr) << index;
    child->setValue(value);
}

} // namespace

// An offset of 0 means that nothing was written for the element. It takes the next offset to its
// right that is set, or the given end when there is none: in {3, 0, 7, 0} with end 100 the second
// becomes 7 and the last 100. The length of an element, next offset minus its own, is then 0 for
// one without data.
TEST(DataLayout, FillEmptyOffsetsPointsAtTheNextWrittenElement)
{
    using Offsets = std::vector<uint32_t>;
    struct Case
    {
        Offsets offsets;
        Offsets expected;
    };
    const Case cases[] = {
        {{0, 5, 0, 0}, {5, 5, 100, 100}}, {{}, {}}, {{0, 0}, {100, 100}}, {{3, 0, 7, 0}, {3, 7, 7, 100}},
        {{3, 4, 7, 9}, {3, 4, 7, 9}},
    };
    for (const Case& c : cases) {
        QxDataLayout layout;
        layout.setElementOffsets(c.offsets);
        layout.fillEmptyOffsets(100);
        EXPECT_EQ(layout.getElementOffsets(), c.expected);
    }

    QxDataLayout layout(3);
    EXPECT_EQ(layout.getElementOffsets(), Offsets(3, 0u));
    uint16_t narrow[2] = {1, 2};
    // Offsets are 4 bytes wide, so an array of 2-byte elements is refused, and the table keeps its
    // three entries.
    EXPECT_FALSE(layout.setElementOffsets(QxByteArray(2, 2, reinterpret_cast<unsigned char*>(narrow), false)));
    EXPECT_EQ(layout.getElementCount(), 3u);

    QxRefPtr<QxLibraryLayout> library(new QxLibraryLayout(2));
    QxRefPtr<QxQuadtreeLayout> quadtree(QxQuadtreeLayout::create(0, 1));
    EXPECT_EQ(QxLibraryLayout::cast(library.get()), library.get());
    EXPECT_EQ(QxLibraryLayout::cast(&layout), nullptr);
    EXPECT_EQ(QxLibraryLayout::cast(quadtree.get()), nullptr);
    EXPECT_EQ(layout.asSpatialLayout(), nullptr);
    EXPECT_EQ(quadtree->asSpatialLayout(), quadtree.get());
}

TEST_F(LayoutArchiveTest, LayoutsKeepTheirProductAndEveryOffset)
{
    // The values probe the width of an offset: 70000 does not fit in 16 bits, and the largest
    // uint32_t does not fit in a signed 32-bit integer.
    const std::vector<uint32_t> offsets = {0, 1, 70000, std::numeric_limits<uint32_t>::max()};
    for (const char* format : {"bin", "xml"}) {
        QxRefPtr<QxDataLayout> data(new QxDataLayout());
        data->setProductID("venue-7");
        data->setElementOffsets(offsets);
        QxRefPtr<QxObject> read = roundTrip(data.get(), format);
        ASSERT_TRUE(read && isKindOf(read.get(), "QxDataLayout")) << format;
        EXPECT_EQ(read->getType()->mName, "QxDataLayout");
        EXPECT_EQ(static_cast<QxDataLayout*>(read.get())->getProductID(), "venue-7");
        EXPECT_EQ(static_cast<QxDataLayout*>(read.get())->getElementOffsets(), offsets);

        QxRefPtr<QxLibraryLayout> empty(new QxLibraryLayout());
        empty->setProductID("textures");
        read = roundTrip(empty.get(), format);
        ASSERT_TRUE(QxLibraryLayout::cast(read.get())) << format;
        EXPECT_EQ(QxLibraryLayout::cast(read.get())->getProductID(), "textures");
        EXPECT_TRUE(QxLibraryLayout::cast(read.get())->getElementOffsets().empty());

        QxRefPtr<QxQuadtreeLayout> quadtree(QxQuadtreeLayout::create(1, 2));
        quadtree->setProductID("ground");
        // One entry that is not 0 makes the comparison of the whole table below tell a kept table
        // from a newly made one.
        quadtree->setElementOffset(20, 1234);
        // 2048 and 0.25 are exact in binary floating point, so the exact comparison also holds
        // after the trip through XML text.
        quadtree->setRootSize(2048.0f);
        quadtree->setDistanceCoeff(0.25f);
        quadtree->setCenteredTiles(false);
        quadtree->setCumulativeLods(true);
        // The ampersands cannot stand as they are in XML text, so this value also checks that the
        // format escapes and restores them.
        quadtree->setProjectionDescriptor("name=utm&zone=31&north=true&xoffset=10.5&yoffset=-3");
        read = roundTrip(quadtree.get(), format);
        ASSERT_TRUE(read && isKindOf(read.get(), "QxQuadtreeLayout")) << format;
        auto* back = static_cast<QxQuadtreeLayout*>(read.get());
        EXPECT_EQ(back->getProductID(), "ground");
        EXPECT_EQ(back->getElementOffsets(), quadtree->getElementOffsets());
        EXPECT_EQ(back->getStartDepth(), 1u);
        EXPECT_EQ(back->getEndDepth(), 2u);
        EXPECT_EQ(back->getRootSize(), 2048.0f);
        EXPECT_EQ(back->getDistanceCoeff(), 0.25f);
        EXPECT_FALSE(back->getCenteredTiles());
        EXPECT_TRUE(back->getCumulativeLods());
        EXPECT_EQ(back->getProjectionDescriptor(), quadtree->getProjectionDescriptor());
    }
}

// The positions checked here are the ones MalformedLayoutsFailToRead edits by number: 2 is
// startDepth, 3 endDepth, 4 rootSize, and the last is projectionDescriptor. A new or moved
// property means changing those edits too.
TEST_F(LayoutArchiveTest, DerivedLayoutsPutTheDataLayoutPropertiesFirstInTheirOwnNode)
{
    QxRefPtr<QxQuadtreeLayout> quadtree(QxQuadtreeLayout::create(0, 0));
    QxArchiveWriteContext context(&mManager.getClassRegistry(), &mTags);
    QxRefPtr<QxArchiveNode> node = context.createObjectNode("root", quadtree.get());
    ASSERT_TRUE(node && node->asObjectNode());
    EXPECT_EQ(
        childNames(*node->asObjectNode()),
        (std::vector<std::string>{"productID", "elementOffsets", "startDepth", "endDepth", "rootSize",
                                  "distanceCoeff", "centeredTiles", "cumulativeLods", "projectionDescriptor"}));
    // The offset table is a node with children of its own, not a plain value, so its element count
    // and width can be read and edited one by one.
    QxArchiveNode* offsets = node->asObjectNode()->getChild(1);
    ASSERT_TRUE(offsets && offsets->asObjectNode());
    EXPECT_EQ(offsets->getTypeName(), "QxByteArray");

    QxRefPtr<QxLibraryLayout> library(new QxLibraryLayout(0));
    node = context.createObjectNode("root", library.get());
    EXPECT_EQ(childNames(*node->asObjectNode()), (std::vector<std::string>{"productID", "elementOffsets"}));
    // An empty table is an array of no elements, 4 bytes wide.
    const QxArchiveObjectNode* array = node->asObjectNode()->getChild(1)->asObjectNode();
    EXPECT_EQ(QxArchiveValue<int32_t>::cast(array->getChild(0))->getValue(), 0);
    EXPECT_EQ(QxArchiveValue<int32_t>::cast(array->getChild(1))->getValue(), 4);
}

TEST_F(LayoutArchiveTest, MalformedLayoutsFailToRead)
{
    using Edit = std::function<void(QxArchiveObjectNode&)>;
    struct Case
    {
        const char* what;
        bool library; // else a quadtree layout
        Edit edit;
    };
    const Case cases[] = {
        {"unchanged library", true, [](QxArchiveObjectNode&) {}},
        {"product id not a String", true,
         [](QxArchiveObjectNode& node) { editChildren(node)[0] = new QxArchiveValue<int32_t>("productID", 7); }},
        {"offsets missing", true, [](QxArchiveObjectNode& node) { editChildren(node).pop_back(); }},
        {"offsets 2 bytes wide", true,
         [](QxArchiveObjectNode& node) {
             // The two offsets of 4 bytes become four of 2. Both make 8 bytes, so the size still
             // agrees with the data and the width is all that can fail the read.
             QxArchiveObjectNode* array = node.getChild(1)->asObjectNode();
             setValue(*array, 0, int32_t(4));
             setValue(*array, 1, int32_t(2));
         }},
        {"unchanged quadtree", false, [](QxArchiveObjectNode&) {}},
        {"end depth 15", false, [](QxArchiveObjectNode& node) { setValue(node, 3, int32_t(15)); }},
        {"negative end depth", false, [](QxArchiveObjectNode& node) { setValue(node, 3, int32_t(-1)); }},
        {"negative start depth", false, [](QxArchiveObjectNode& node) { setValue(node, 2, int32_t(-2)); }},
        {"root size 0", false, [](QxArchiveObjectNode& node) { setValue(node, 4, 0.0f); }},
        {"root size infinite", false,
         [](QxArchiveObjectNode& node) { setValue(node, 4, std::numeric_limits<float>::infinity()); }},
        {"projection missing", false, [](QxArchiveObjectNode& node) { editChildren(node).pop_back(); }},
    };
    for (const Case& c : cases) {
        QxRefPtr<QxDataLayout> layout;
        if (c.library) {
            layout = new QxLibraryLayout(2);
        } else {
            layout = QxQuadtreeLayout::create(0, 1);
            // The root size is set to a positive, finite value because the reader refuses 0 and
            // infinity; the unedited quadtree has to pass.
            static_cast<QxQuadtreeLayout*>(layout.get())->setRootSize(100.0f);
        }
        layout->setProductID("p");
        // The expected result comes from the row's name: a row that starts with "unchanged" must
        // read back, any other must fail. Name new rows accordingly.
        const bool unchanged = std::string(c.what).starts_with("unchanged");
        EXPECT_EQ(bool(readEdited(layout.get(), c.edit)), unchanged) << c.what;
    }
}

TEST_F(LayoutArchiveTest, SwitchesAndLevelsOfDetailKeepTheirChildrenValuesAndRanges)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    for (const char* format : {"bin", "xml"}) {
        QxRefPtr<QxSwitch> node(new QxSwitch());
        node->setName("dem 12");
        node->setNewChildValue(false);
        node->addChild(named(new QxSpatial(), "a"), true);
        // With this slot gone, "b" and "c" move down by one and must take their own values along,
        // which gives {true, false, true} for three children.
        node->addChild(nullptr); // an empty slot is left out with its value
        node->addChild(named(new QxSpatial(), "b"), false);
        node->addChild(named(new QxSpatial(), "c"), true);
        QxRefPtr<QxObject> read = roundTrip(node.get(), format);
        ASSERT_TRUE(read && isKindOf(read.get(), "QxSwitch")) << format;
        auto* back = static_cast<QxSwitch*>(read.get());
        EXPECT_EQ(back->getName(), "dem 12");
        EXPECT_FALSE(back->getNewChildValue());
        ASSERT_EQ(back->getNumChildren(), 3u);
        EXPECT_EQ(back->getValues(), (std::vector<bool>{true, false, true}));
        EXPECT_EQ(back->getChild(1)->getName(), "b");
        EXPECT_EQ(back->getChild(1)->getParent(), back);

        QxRefPtr<QxLOD> lod(new QxLOD());
        lod->setName("lod");
        // The far child comes first on purpose: children keep the order in which they were added,
        // not that of their ranges. Its open end has to come through both formats as infinity.
        lod->addChild(named(new QxSpatial(), "far"), 100.0f, inf);
        lod->addChild(nullptr, 1.0f, 2.0f);
        lod->addChild(named(new QxSpatial(), "near"), 0.0f, 100.0f);
        read = roundTrip(lod.get(), format);
        ASSERT_TRUE(read && isKindOf(read.get(), "QxLOD")) << format;
        auto* lodBack = static_cast<QxLOD*>(read.get());
        EXPECT_EQ(lodBack->getName(), "lod");
        // The empty slot goes together with its range 1 to 2, so "near" is now child 1 and still
        // ends at 100.
        ASSERT_EQ(lodBack->getNumChildren(), 2u);
        EXPECT_EQ(lodBack->getChild(0)->getName(), "far");
        EXPECT_EQ(lodBack->getMinRange(0), 100.0f);
        EXPECT_EQ(lodBack->getMaxRange(0), inf);
        EXPECT_EQ(lodBack->getChild(1)->getName(), "near");
        EXPECT_EQ(lodBack->getMaxRange(1), 100.0f);
    }

    // Version 1 flattens the spatial properties of its first version, which have no name.
    QxRefPtr<QxLOD> lod(new QxLOD());
    lod->setName("lod");
    lod->addChild(named(new QxSpatial(), "far"), 100.0f, inf);
    // This edit changes nothing: it looks at the tree to make sure that version 1 was really
    // written, with a spatial property in first place.
    QxRefPtr<QxObject> read = readEdited(
        lod.get(),
        [](QxArchiveObjectNode& node) {
            EXPECT_EQ(node.getVersion(), 1u);
            EXPECT_EQ(node.getChild(0)->getName(), "isLocalBoundDirty");
        },
        1);
    ASSERT_TRUE(read && isKindOf(read.get(), "QxLOD"));
    auto* back = static_cast<QxLOD*>(read.get());
    // The name set above is lost because this version has no place for it, while the child and its
    // range are kept.
    EXPECT_EQ(back->getName(), "");
    ASSERT_EQ(back->getNumChildren(), 1u);
    EXPECT_EQ(back->getChild(0)->getName(), "far");
    EXPECT_EQ(back->getMinRange(0), 100.0f);
}

TEST_F(LayoutArchiveTest, GroupChildrenThatCannotBeReadArePassedOverWithTheirValues)
{
    QxRefPtr<QxLOD> lod(new QxLOD());
    lod->addChild(named(new QxSpatial(), "first"), 0.0f, 10.0f);
    lod->addChild(named(new QxSpatial(), "second"), 20.0f, 30.0f);
    // The first child becomes an object of another class: its range goes with it.
    QxRefPtr<QxObject> read = readEdited(lod.get(), [](QxArchiveObjectNode& node) {
        // Position 2 is the first child. An integer node in its place cannot be read as a scene
        // object.
        editChildren(node)[2] = new QxArchiveValue<int32_t>("child", 3);
    });
    ASSERT_TRUE(read);
    auto* back = static_cast<QxLOD*>(read.get());
    ASSERT_EQ(back->getNumChildren(), 1u);
    EXPECT_EQ(back->getChild(0)->getName(), "second");
    // 20 shows that the dropped child's range was used up with it. Had it been left in line,
    // "second" would have got 0 to 10.
    EXPECT_EQ(back->getMinRange(0), 20.0f);

    // A range that is missing fails the read.
    read = readEdited(lod.get(), [](QxArchiveObjectNode& node) { editChildren(node).pop_back(); });
    // readEdited builds a new tree from the object on each call, so the replaced child of the edit
    // before is not in this one; the missing last entry alone fails the read.
    EXPECT_FALSE(read);

    QxRefPtr<QxSwitch> node(new QxSwitch());
    node->addChild(named(new QxSpatial(), "only"), true);
    // super, newChildValue, nbChildren, child, value
    read = readEdited(node.get(), [](QxArchiveObjectNode& tree) {
        // Position 4 is the value of the only child. A child that cannot be read is passed over,
        // but a value of the wrong type fails the whole switch.
        editChildren(tree)[4] = new QxArchiveValue<std::string>("value", "on");
    });
    EXPECT_FALSE(read) << "a value that is not a Bool";
}

TEST_F(LayoutArchiveTest, TheWriterPutsTheIndexFirstAndEveryChunkAtItsOffset)
{
    QxRefPtr<QxDataLayout> layout(new QxDataLayout(5));
    layout->setProductID("chunks");
    QxDataLayoutWriter writer(layout.get(), &mManager);
    std::stringstream file;
    QxRefPtr<QxLibraryLayout> chunk(new QxLibraryLayout(1));
    chunk->setProductID("chunk one");

    // Until begin has named a stream, writing and finishing both report failure and the file stays
    // empty.
    EXPECT_FALSE(writer.writeObject(1, chunk.get())) << "before begin";
    EXPECT_FALSE(writer.finish());
    EXPECT_TRUE(file.str().empty());

    ASSERT_TRUE(writer.begin(file));
    // The first chunk starts here. Offsets count from the start of the file, so the index that
    // holds the final offsets must end at this same place, or the chunks would no longer be where
    // it says.
    const int64_t headerEnd = writer.getHeaderEnd();
    EXPECT_GT(headerEnd, 0);
    EXPECT_TRUE(writer.writeObject(1, chunk.get()));
    EXPECT_TRUE(writer.writeBytes(3, "raw", 3));
    const std::string before = file.str();
    // The table has five entries, so the keys run from 0 to 4. A refused key must not leave bytes
    // behind, as they would shift the chunks that follow.
    EXPECT_FALSE(writer.writeObject(5, chunk.get())) << "a key outside the table";
    EXPECT_EQ(file.str(), before);
    ASSERT_TRUE(writer.finish());

    const std::string bytes = file.str();
    const uint32_t first = uint32_t(headerEnd);
    const uint32_t end = uint32_t(bytes.size());
    // The raw chunk was written last and is 3 bytes long, so it begins 3 bytes before the end of
    // the file.
    const uint32_t raw = end - 3;
    // Keys 1 and 3 were written. Key 0 takes the offset of 1, key 2 that of 3 and key 4 the end of
    // the file, so by the difference to the next offset keys 0 and 2 have length 0, key 1 has raw
    // - first and key 3 has 3.
    EXPECT_EQ(layout->getElementOffsets(), (std::vector<uint32_t>{first, first, raw, raw, end}));
    EXPECT_EQ(bytes.substr(raw), "raw");

    std::istringstream in(bytes);
    // The index is read from the start of the whole file, so the chunks behind it must not disturb
    // the reader.
    QxRefPtr<QxObject> index = mManager.deserialize(in, "bin");
    ASSERT_TRUE(index && isKindOf(index.get(), "QxDataLayout"));
    EXPECT_EQ(static_cast<QxDataLayout*>(index.get())->getElementOffsets(), layout->getElementOffsets());
    // Cut out by its own offset and the next one, a chunk is a complete archive that can be read
    // without the rest of the file.
    std::istringstream part(bytes.substr(first, raw - first));
    QxRefPtr<QxObject> element = mManager.deserialize(part, "bin");
    ASSERT_TRUE(QxLibraryLayout::cast(element.get()));
    EXPECT_EQ(QxLibraryLayout::cast(element.get())->getProductID(), "chunk one");
}
