/*
 * Checks how the texture library turns resource names into textures and how long it keeps them.
 * One test loads a configuration and looks at the registered paths, another calls the path
 * resolution directly, and the last works on keys, threads and groups. The textures are only
 * registered here, so the named pictures need not exist on disk.
 */
#include "TestBundle.h"

#include "textures/QxTexture2D.h"
#include "textures/QxTextureCube.h"
#include "textures/QxTextureLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

TEST(TextureLibrary, ConfigurationTexturesStayInsideTheBundle)
{
    // Relative names start from the images folder: "../data/tile.png" ends in data/ and is kept,
    // while three steps up leave the bundle and register nothing. The second "wall" must not
    // replace the first. Each {} has to come out as the bundle folder for the expected paths to
    // hold.
    const std::string xml = R"(
        <texture id="wall" resource="wall.png"/>
        <texture id="wall" resource="second.png"/>
        <texture id="sky" resource="sky.png" type="eTextureCube"/>
        <texture id="fancy" resource="fancy.png" class="eEnhancedShaders"/>
        <texture id="plain" resource="plain.png" class="eSimpleShaders"/>
        <texture id="beside" resource="../data/tile.png"/>
        <texture id="climbing" resource="../../../secret.png"/>
        <texture id="inside" resource="{}images/absolute.png"/>
        <texture id="outside" resource="/etc/passwd"/>
        <texture id="outside-url" resource="file:///etc/passwd"/>
        <texture id="inside-url" resource="file://{}images/url.png"/>
        <texture id="web" resource="http://example.com/x.png"/>
        <texture id="builtin" resource="internal://sky.frag"/>
        <texture resource="anonymous.png"/>)";
    struct Case
    {
        const char* id;
        std::string path; // "": not registered
        bool cube;
    };
    // The class attribute filters by this flag: "fancy" is registered only when it is true and
    // "plain" only when it is false. Entries without the attribute do not depend on it.
    for (bool enhanced : {false, true}) {
        // Each round needs a new library, or "plain" from the first round would still be found in
        // the second, where it must be absent.
        Bundle bundle(xml);
        const std::string folder = bundle.mFolder;
        QxTextureLibrary library;
        library.loadFromXml(bundle.textures(), "config", bundle.mConfig, enhanced);
        // Built inside the loop because the expected paths depend on this round's folder and flag.
        const Case cases[] = {
            {"wall", folder + "images/wall.png", false},
            {"sky", folder + "images/sky.png", true},
            {"fancy", enhanced ? folder + "images/fancy.png" : "", false},
            {"plain", enhanced ? "" : folder + "images/plain.png", false},
            {"beside", folder + "data/tile.png", false},
            {"climbing", "", false},
            {"inside", folder + "images/absolute.png", false},
            {"outside", "", false},
            {"outside-url", "", false},
            {"inside-url", folder + "images/url.png", false},
            {"web", "", false},
            {"builtin", "internal://sky.frag", false},
            {"", folder + "images/anonymous.png", false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.id << (enhanced ? " with shaders" : " without shaders"));
            QxGraphicsTexture* texture = library.getTexture(c.id);
            if (c.path.empty()) {
                EXPECT_EQ(texture, nullptr);
                continue;
            }
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(texture->getFileName(), c.path);
            EXPECT_EQ(texture->getFormat(), QxGraphicsTexture::eFormatEncoded);
            EXPECT_FALSE(texture->hasPixels()); // nothing is read before a renderer draws it
            // Compares both ways: "sky" must be a cube, and every other registered texture must
            // not be one.
            EXPECT_EQ(dynamic_cast<QxTextureCube*>(texture) != nullptr, c.cube);
        }
    }
}

TEST(TextureLibrary, BundlePathsAreNormalisedAndConfined)
{
    Bundle bundle("");
    const std::string folder = bundle.mFolder;
    QxConfig unloaded; // found nowhere: no folder
    struct Case
    {
        const QxConfig* config;
        std::string path;
        std::string expected;
    };
    // Dots are worked out before the check for containment: images/./x/../a.png drops the dot,
    // lets ".." cancel x and leaves images/a.png. In textures/../../a.png the second ".." has
    // nothing left to cancel, so the result is empty. A neighbouring folder with a similar name
    // counts as outside. With a loaded configuration a relative path is refused; with a null or
    // unloaded one relative paths are the accepted kind and absolute ones are refused.
    const Case cases[] = {
        {&bundle.mConfig, folder + "images/a.png", folder + "images/a.png"},
        {&bundle.mConfig, folder + "images/./x/../a.png", folder + "images/a.png"},
        {&bundle.mConfig, folder + "../a.png", ""},
        {&bundle.mConfig, folder + "images/../../bundle-twin/a.png", ""},
        {&bundle.mConfig, folder, folder},
        {&bundle.mConfig, "file://localhost" + folder + "a.png", folder + "a.png"},
        {&bundle.mConfig, "relative/a.png", ""},
        {&bundle.mConfig, "http://host/a.png", ""},
        {&bundle.mConfig, "internal://sky.vert", "internal://sky.vert"},
        {nullptr, "textures/a.png", "textures/a.png"},
        {nullptr, "textures/../a.png", "a.png"},
        {nullptr, "textures/../../a.png", ""},
        {nullptr, "/etc/passwd", ""},
        {nullptr, "file:///etc/passwd", ""},
        {nullptr, "http://host/a.png", ""},
        {&unloaded, "images/a.png", "images/a.png"},
        {&unloaded, "/images/a.png", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QxTextureLibrary::resolveBundlePath(c.config, c.path), c.expected) << c.path;
}

TEST(TextureLibrary, OneTexturePerKeyAcrossThreadsAndGroupsRemovedTogether)
{
    QxTextureLibrary library;
    // The first call for a key decides the file. The second one names b.png but gets the same
    // texture, still with a.png.
    QxGraphicsTexture* first = library.getOrLoadTexture("key", "a.png", "dataset");
    EXPECT_EQ(library.getOrLoadTexture("key", "b.png", "dataset"), first);
    EXPECT_EQ(first->getFileName(), "a.png");
    EXPECT_EQ(library.getTexture("key"), first);

    // Load threads resolving the same file at once share one texture.
    QxGraphicsTexture* seen[8] = {};
    // Each thread writes a slot of its own, so the array needs no lock, and it is read only after
    // all threads are joined. The index is captured by value because the loop goes on changing it.
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] { seen[i] = library.getOrLoadTexture("shared", "s.png", ""); });
    for (std::thread& thread : threads)
        thread.join();
    // Eight null pointers would be equal as well; the later lookup of "shared" shows that a
    // texture was really created.
    for (QxGraphicsTexture* texture : seen)
        EXPECT_EQ(texture, seen[0]);

    // Held here as well as by the library, so that its reference count can still be read after the
    // library has dropped it.
    QxRefPtr<QxTexture2D> kept(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, std::string("kept.png")));
    EXPECT_TRUE(library.addTexture("config-tex", kept.get(), "config"));
    // A name already taken and a null texture are both refused with false.
    EXPECT_FALSE(library.addTexture("config-tex", new QxTexture2D(0, std::string("later.png")), "config"));
    EXPECT_FALSE(library.addTexture("null", nullptr, "config"));
    library.removeTextures("config");
    EXPECT_EQ(library.getTexture("config-tex"), nullptr);
    EXPECT_EQ(kept->getRefCount(), 1); // lives on with its other owner
    EXPECT_NE(library.getTexture("key"), nullptr);
    EXPECT_NE(library.getTexture("shared"), nullptr);
    // Removing one group left the other two entries in place; the star takes whatever remains,
    // whatever its group.
    library.removeTextures("*");
    EXPECT_EQ(library.getTexture("key"), nullptr);
    EXPECT_EQ(library.getTexture("shared"), nullptr);
}
