/*
 * Writes texture descriptors to binary and XML archives, reads them back and checks which texture
 * each one ends up with. The first test goes through the archive manager in both directions; the
 * second hands the reader trees built node by node, so that wrong types, missing properties and
 * unsuitable objects can be put in. Both work on one helper that ties a bundle folder, a texture
 * library and an archive manager together. The library outlives the single reads, so a later read
 * can meet a texture that an earlier one registered.
 */
#include "TestBundle.h"
#include "support/EngineArchive.h"
#include "support/ImageFiles.h"

#include "bytearrays/QxByteArray.h"
#include "renderstates/QxLightState.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureDescriptor.h"
#include "textures/QxTextureLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace ImageFiles;

namespace {

// The viewer as texture descriptors see it: a configuration and its texture library.
class TextureHost : public TechniqueHost
{
public:
    TextureHost(QxRenderingTechniqueLibrary* techniques, QxConfig* config, QxTextureLibrary* textures)
        : TechniqueHost(techniques), mConfig(config), mTextures(textures)
    {}
    QxConfig* getConfig() override { return mConfig; }
    QxTextureLibrary* getTextureLibrary() override { return mTextures; }

private:
    // Plain pointers without ownership: whoever builds the host keeps the configuration and the
    // library alive for as long as the host is used.
    QxConfig* mConfig;
    QxTextureLibrary* mTextures;
};

// The order of the members matters. The host takes the addresses of the techniques, the
// configuration and the library, and the manager takes those of the tags and the host. C++
// constructs members from top to bottom and destroys them from bottom to top, so the manager goes
// first and never outlives what it points to.
struct DescriptorArchive
{
    Bundle mBundle{""};
    QxTextureLibrary mTextures;
    QxSpatialTagMap mTags;
    QxRenderingTechniqueLibrary mTechniques;
    TextureHost mHost{&mTechniques, &mBundle.mConfig, &mTextures};
    QxArchiveManager mManager{&mTags, &mHost, 2};

    // Writes and reads through one string stream, whose read position is still at the start after
    // writing. A failed read gives null, which the cast passes on, so callers must check the
    // result. The cast itself is unchecked and fits only because a descriptor was written.
    QxRefPtr<QxTextureDescriptor> roundTrip(QxTextureDescriptor* descriptor, const std::string& format)
    {
        std::stringstream stream;
        EXPECT_TRUE(mManager.serialize(descriptor, stream, format));
        QxRefPtr<QxObject> read = mManager.deserialize(stream, format);
        return QxRefPtr<QxTextureDescriptor>(static_cast<QxTextureDescriptor*>(read.get()));
    }

    // A hand-made node read as the manager reads its archives.
    QxRefPtr<QxObject> read(QxArchiveNode* root)
    {
        // This path bypasses the manager's own reading, so the configuration and the library have
        // to be set by hand before the object is read; the manager lends only its object creators.
        QxArchiveReadContext context(&mManager.getObjectCreators(), root, nullptr);
        context.setConfig(&mBundle.mConfig);
        context.setTextureLibrary(&mTextures);
        return context.readObject("descriptor", true);
    }
};

// A PNG signature and a valid header announcing a picture far larger than an image may be, without
// pixels: a reader that allocated first would ask for 40 GB.
std::string giantPngHeader()
{
    // png_write_info emits what precedes the pixel data, and no image row is written after it. The
    // side of 100000 is below libpng's default limit of one million, so libpng accepts the header
    // and the refusal has to come from the reader under test. The zero bytes at the end stand
    // where the next chunk would begin.
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, &pngAppend, &pngFlush);
    png_set_IHDR(png, info, 100000, 100000, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_destroy_write_struct(&png, &info);
    return out + std::string(64, '\0');
}

} // namespace

TEST(TextureDescriptor, ArchivesRoundTripAndNamedFilesResolveInsideTheBundle)
{
    DescriptorArchive archive;
    const std::string folder = archive.mBundle.mFolder;
    // The inline case needs a real file: the texture read back is checked for the 3 x 2 pixels of
    // this picture.
    const std::string pngPath = archive.mBundle.mDir.write("bundle/images/inline.png", smallPng());
    struct Case
    {
        const char* name;
        int saveMode;
        std::string fileName;
        // The name expected after reading. It is empty for the three modes in which the written
        // name does not come back.
        std::string readFileName;
        std::string texturePath; // for save mode 3: "" means no texture
    };
    // In file name mode the descriptor keeps its name unchanged, and only the texture's path is
    // resolved: "wall.png" becomes data/wall.png below the bundle folder, "textures/wall.png"
    // stays directly below it, and "/etc/passwd" becomes etc/passwd inside it. The name with four
    // ".." steps is kept too, but has no texture.
    const Case cases[] = {
        {"embedded: the file name is not written", QxTextureDescriptor::eSaveEmbedded, "wall.png", "", ""},
        {"inline file: decoded on reading", QxTextureDescriptor::eSaveInlineFile, pngPath, "", ""},
        {"none", QxTextureDescriptor::eSaveNone, "wall.png", "", ""},
        {"a name with a slash lies under the configuration folder", QxTextureDescriptor::eSaveFileName,
         "textures/wall.png", "textures/wall.png", folder + "textures/wall.png"},
        {"a plain name lies under the data folder", QxTextureDescriptor::eSaveFileName, "wall.png", "wall.png",
         folder + "data/wall.png"},
        {"a leading slash stays inside too", QxTextureDescriptor::eSaveFileName, "/etc/passwd", "/etc/passwd",
         folder + "etc/passwd"},
        {"climbing out gives no texture", QxTextureDescriptor::eSaveFileName, "../../../../etc/passwd",
         "../../../../etc/passwd", ""},
    };
    // Both formats run against the same library, so the XML round meets the textures registered by
    // the binary round and must get those same objects.
    for (const char* format : {"bin", "xml"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " (" << format << ")");
            QxRefPtr<QxTextureDescriptor> written(new QxTextureDescriptor());
            written->setSaveMode(c.saveMode);
            written->setFileName(c.fileName);
            // The five numbers 7, 2, 0, 1 and 6 all differ, so two properties swapped in writing
            // or reading would show.
            written->setLibraryIndex(7);
            written->setWrapS(2);
            written->setWrapT(0);
            written->setWrapR(1);
            written->setFilter(6);
            QxRefPtr<QxTextureDescriptor> read = archive.roundTrip(written.get(), format);
            ASSERT_TRUE(read);
            EXPECT_EQ(read->getSaveMode(), c.saveMode);
            EXPECT_EQ(read->getFileName(), c.readFileName);
            EXPECT_EQ(read->getLibraryIndex(), 7);
            EXPECT_EQ(read->getWrapS(), 2);
            EXPECT_EQ(read->getWrapT(), 0);
            EXPECT_EQ(read->getWrapR(), 1);
            EXPECT_EQ(read->getFilter(), 6);
            const QxGraphicsTexture* texture = read->getTexture();
            if (c.saveMode == QxTextureDescriptor::eSaveInlineFile) {
                ASSERT_TRUE(texture);
                EXPECT_EQ(texture->getFormat(), QxGraphicsTexture::eRGBA8888);
                EXPECT_EQ(texture->getLevelWidth(0), 3);
                EXPECT_EQ(texture->getLevelHeight(0), 2);
                EXPECT_TRUE(texture->isAutoMipmap());
            } else if (c.texturePath.empty()) {
                EXPECT_FALSE(texture);
            } else {
                ASSERT_TRUE(texture);
                EXPECT_EQ(texture->getFileName(), c.texturePath);
                // One texture per file, kept by the library for every descriptor that names it.
                EXPECT_EQ(archive.mTextures.getTexture(c.texturePath), texture);
            }
        }
    }
    // The path looked up next was registered in both rounds, so a null result shows that the
    // library has let go of it.
    archive.mTextures.removeTextures("");
    EXPECT_EQ(archive.mTextures.getTexture(folder + "data/wall.png"), nullptr);
}

TEST(TextureDescriptor, MalformedOrOversizedArchivesFailOrGiveNoTexture)
{
    DescriptorArchive archive;
    QxClassRegistry& classes = archive.mManager.getClassRegistry();
    // The generic parameters let a case store text where a number belongs, or the reverse. The
    // property count includes the save mode and the file name: 7 adds all five names below, while
    // 4 adds just libraryIndex and wrapS. More than 7 would run past the array.
    auto descriptorNode = [&](auto saveMode, auto fileName, int properties) {
        QxRefPtr<QxArchiveNode> created = classes.create("QxTextureDescriptor", "descriptor", 0);
        QxRefPtr<QxArchiveObjectNode> node(created->asObjectNode());
        node->addValue("saveMode", saveMode);
        node->addValue("fileName", fileName);
        const char* names[] = {"libraryIndex", "wrapS", "wrapT", "wrapR", "filter"};
        for (int i = 0; i < properties - 2; ++i)
            node->addValue(names[i], int32_t(1));
        return node;
    };
    // Starts from a descriptor with all seven properties, so that the attached object is the one
    // thing that can be wrong. The object needs to live only during this call, which is why
    // callers may pass a temporary's pointer.
    auto withObject = [&](int32_t saveMode, QxObject* object) {
        QxRefPtr<QxArchiveObjectNode> node = descriptorNode(saveMode, std::string(), 7);
        QxArchiveWriteContext writing(&classes, &archive.mTags);
        node->addChild(writing.createObjectNode("object", object));
        return node;
    };
    // Copies by length and not up to a terminator, because the PNG bytes contain zeros.
    auto bytesOf = [](const std::string& bytes) {
        auto* copy = new unsigned char[bytes.size()];
        std::memcpy(copy, bytes.data(), bytes.size());
        return QxRefPtr<QxByteArray>(new QxByteArray(int32_t(bytes.size()), 1, copy, true));
    };

    // Three grades of damage: no descriptor at all, a descriptor whose texture is null, and a
    // texture object that exists but has neither levels nor pixels.
    enum Outcome
    {
        eFails,
        eNoTexture,
        eTextureWithoutPixels
    };
    struct Case
    {
        const char* name;
        // A function and not a finished tree, so each tree is built when its case runs.
        std::function<QxRefPtr<QxArchiveObjectNode>()> tree;
        Outcome outcome;
    };
    // A value of the wrong type or a missing property fails the whole descriptor, while an unknown
    // mode or an unsuitable object costs only the texture. Bytes of the right class that do not
    // decode still give a texture, but an empty one. The PNG cut to 40 bytes keeps its 8-byte
    // signature and 25-byte header chunk, so its size is readable and the data is what breaks off.
    const Case cases[] = {
        {"save mode written as text", [&] { return descriptorNode(std::string("3"), std::string("a.png"), 7); },
         eFails},
        {"file name written as a number", [&] { return descriptorNode(int32_t(3), int32_t(5), 7); }, eFails},
        {"properties missing", [&] { return descriptorNode(int32_t(2), std::string(), 4); }, eFails},
        {"unknown save mode", [&] { return descriptorNode(int32_t(9), std::string("a.png"), 7); }, eNoTexture},
        {"inline file missing", [&] { return descriptorNode(int32_t(1), std::string(), 7); }, eNoTexture},
        {"inline file of another class",
         [&] { return withObject(1, QxRefPtr<QxLightState>(new QxLightState()).get()); }, eNoTexture},
        {"embedded texture of another class", [&] { return withObject(0, bytesOf("not a texture").get()); },
         eNoTexture},
        {"inline file that is no image", [&] { return withObject(1, bytesOf("garbage bytes").get()); },
         eTextureWithoutPixels},
        {"inline image announcing 100000 x 100000 pixels",
         [&] { return withObject(1, bytesOf(giantPngHeader()).get()); }, eTextureWithoutPixels},
        {"inline PNG cut short", [&] { return withObject(1, bytesOf(smallPng().substr(0, 40)).get()); },
         eTextureWithoutPixels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QxRefPtr<QxArchiveObjectNode> tree = c.tree();
        QxRefPtr<QxObject> read = archive.read(tree.get());
        // A failed read leaves nothing to look into, so the case ends before the cast below.
        if (c.outcome == eFails) {
            EXPECT_FALSE(read);
            continue;
        }
        ASSERT_TRUE(read);
        const QxGraphicsTexture* texture = static_cast<QxTextureDescriptor*>(read.get())->getTexture();
        if (c.outcome == eNoTexture) {
            EXPECT_FALSE(texture);
        } else {
            ASSERT_TRUE(texture);
            EXPECT_FALSE(texture->hasPixels());
            EXPECT_EQ(texture->getLevelCount(), 0);
        }
    }
}
