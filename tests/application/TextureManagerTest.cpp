/*
 * Checks that a texture manager turns encoded images, solid colours and raw pixels into textures,
 * and that it hands out library textures by id. The first test runs a table of factory calls one
 * at a time and compares what each handle exposes with the expected size, format and bytes;
 * rejected input has to give a null handle. The second test puts a texture into the viewer's
 * library and looks it up through the manager, which has to return that very object and not a
 * copy.
 */
#include "support/ImageFiles.h"
#include "support/TestEngine.h"

#include "application/QxITextureManager.h"
#include "foundation/QxBinaryBuffer.h"
#include "foundation/QxColor.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureBinding.h"
#include "textures/QxTextureLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using TextureHandle = QxEngine::QxRefPtr<QxEngine::QxITexture>;

// What a handle shows: its size, its texture's format and the bytes of level 0 ("-" without texture).
struct Seen
{
    // The -1 defaults differ from the 0 that an empty texture reports, so a format that was never
    // read cannot pass for an expected one.
    int width = -1;
    int height = -1;
    int format = -1;
    std::vector<unsigned char> pixels;
};

// The handle must not be null, since it is dereferenced at once. Without a texture in slot 0 the
// format stays -1; without level data only the pixels stay empty.
Seen look(const TextureHandle& handle)
{
    Seen seen;
    seen.width = handle->getWidth();
    seen.height = handle->getHeight();
    QxGraphicsTexture* texture = handle->asTextureBinding()->getTextureSlots().getTexture(0);
    if (!texture)
        return seen;
    seen.format = texture->getFormat();
    if (const unsigned char* level = texture->getLevelData(0))
        seen.pixels.assign(level, level + texture->getLevelSize(0));
    return seen;
}

QxEngine::QxRefPtr<QxEngine::QxBinaryBuffer> bytesOf(const std::string& bytes)
{
    // The bytes get a heap array of their own, so the buffer does not point into a string that may
    // be a temporary of the calling expression.
    char* copy = new char[bytes.size()];
    std::memcpy(copy, bytes.data(), bytes.size());
    return new QxEngine::QxBinaryBuffer(copy, unsigned(bytes.size()), true);
}

std::string png16x8()
{
    ImageFiles::PngLayout layout;
    layout.width = 16;
    layout.height = 8;
    layout.colorType = PNG_COLOR_TYPE_RGBA;
    // Each row is 16 pixels of 4 bytes, 64 bytes, and there are 8 rows. With every byte 0x80 the
    // decoded level has to be 512 bytes of 0x80, whatever the row or channel order.
    layout.rows.assign(8, std::vector<uint8_t>(16 * 4, 0x80));
    return ImageFiles::makePng(layout);
}

} // namespace

TEST(TextureManager, MakesTexturesOfEncodedBytesPixelsAndColours)
{
    TestEngine engine(datasetsXml({{"d", {"a"}}}));
    QxITextureManager* manager = engine.engine().getTextureManager();
    ASSERT_NE(manager, nullptr);

    // Twelve bytes are exactly 2 x 2 pixels of 3 bytes. The same array is one pixel short for
    // 4-byte pixels, which a later case uses.
    const std::vector<unsigned char> rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // 2 x 2 pixels of 4 bytes take 16 bytes; the 99 is a seventeenth, which must not show up in
    // the texture.
    const std::vector<unsigned char> rgba = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 99};
    using Make = std::function<TextureHandle()>;
    // The call is stored as a function and not as a finished handle, so each texture is made
    // inside the loop and its failure is reported under its own name.
    struct Case
    {
        const char* what;
        Make make;
        // When this is set, the size, format and pixels of the case are not looked at.
        bool null;
        int width, height, format;
        std::vector<unsigned char> pixels; // empty: not compared
    };
    const Case cases[] = {
        {"null bytes", [&] { return manager->createTexture(nullptr, true); }, true, 0, 0, 0, {}},
        {"empty bytes",
         [&] { return manager->createTexture(new QxEngine::QxBinaryBuffer(), true); },
         true,
         0,
         0,
         0,
         {}},
        {"a 16 x 8 PNG", [&] { return manager->createTexture(bytesOf(png16x8()), true); }, false, 16, 8,
         QxGraphicsTexture::eRGBA8888, std::vector<unsigned char>(16 * 8 * 4, 0x80)},
        {"garbage: an empty texture, not null",
         [&] { return manager->createTexture(bytesOf("not a picture at all"), true); },
         false,
         0,
         0,
         QxGraphicsTexture::eFormatEncoded,
         {}},
        {"a colour",
         [&] {
             // 0.5 x 255 is 127.5 and the expected byte is 127, so components are cut off and not
             // rounded. The 2 x 1 size repeats the four bytes twice.
             return manager->createColorTexture({1.0f, 0.5f, 0.0f, 1.0f}, 2, 1);
         },
         false,
         2,
         1,
         QxGraphicsTexture::eRGBA8888,
         {255, 127, 0, 255, 255, 127, 0, 255}},
        {"the placeholder",
         [&] {
             return manager->createColorTexture({0.0f, 0.0f, 0.0f, 0.0f}, 1, 1);
         },
         false,
         1,
         1,
         QxGraphicsTexture::eRGBA8888,
         {0, 0, 0, 0}},
        {"out-of-range components clamp",
         [&] {
             // 2.0 is limited to 255 and -1.0 to 0, while 0.999 x 255 = 254.7 becomes 254, again
             // without rounding up.
             return manager->createColorTexture({2.0f, -1.0f, 0.999f, 1.0f}, 1, 1);
         },
         false,
         1,
         1,
         QxGraphicsTexture::eRGBA8888,
         {255, 0, 254, 255}},
        {"raw RGB",
         [&] { return manager->createTextureFromPixels(2, 2, QxITextureManager::eRGB, rgb.data(), 12, true); },
         false, 2, 2, QxGraphicsTexture::eRGB888, rgb},
        {"raw RGBA, spare bytes ignored",
         [&] { return manager->createTextureFromPixels(2, 2, QxITextureManager::eRGBA, rgba.data(), 17, true); },
         false, 2, 2, QxGraphicsTexture::eRGBA8888, std::vector<unsigned char>(rgba.begin(), rgba.end() - 1)},
        {"too few pixel bytes",
         [&] { return manager->createTextureFromPixels(2, 2, QxITextureManager::eRGBA, rgba.data(), 15, true); },
         true,
         0,
         0,
         0,
         {}},
        {"RGB bytes for an RGBA layout",
         [&] { return manager->createTextureFromPixels(2, 2, QxITextureManager::eRGBA, rgb.data(), 12, true); },
         true,
         0,
         0,
         0,
         {}},
        {"unknown layout",
         [&] { return manager->createTextureFromPixels(2, 2, 2, rgba.data(), 16, true); },
         true,
         0,
         0,
         0,
         {}},
        {"no pixels",
         [&] { return manager->createTextureFromPixels(2, 2, 1, nullptr, 16, true); },
         true,
         0,
         0,
         0,
         {}},
        {"zero size",
         [&] { return manager->createTextureFromPixels(0, 2, 1, rgba.data(), 16, true); },
         true,
         0,
         0,
         0,
         {}},
    };
    for (const Case& c : cases) {
        TextureHandle handle = c.make();
        // Null cases end here, because look() below would dereference the handle.
        if (c.null) {
            EXPECT_EQ(handle, nullptr) << c.what;
            continue;
        }
        // A fatal check: an unexpected null stops the whole test, so the cases after it are not
        // run.
        ASSERT_NE(handle, nullptr) << c.what;
        // The caller's handle is the only reference to the binding.
        EXPECT_EQ(handle->getNbReferences(), 1) << c.what;
        Seen seen = look(handle);
        EXPECT_EQ(seen.width, c.width) << c.what;
        EXPECT_EQ(seen.height, c.height) << c.what;
        EXPECT_EQ(seen.format, c.format) << c.what;
        // The garbage case leaves its pixels empty, so only its zero size and its still encoded
        // format are checked.
        if (!c.pixels.empty()) {
            EXPECT_EQ(seen.pixels, c.pixels) << c.what;
        }
    }
}

TEST(TextureManager, SharesTheConfigurationsTexturesById)
{
    TestEngine engine(datasetsXml({{"d", {"a"}}}));
    QxITextureManager* manager = engine.engine().getTextureManager();
    ::QxRefPtr<QxTexture2D> wood = QxTexture2D::createColorTexture(0.5f, 0.25f, 0.0f, 1.0f);
    ASSERT_TRUE(engine.viewer().getTextureLibrary()->addTexture("wood", wood.get(), "config"));

    // An id that the library does not hold gives null, not a substitute texture.
    EXPECT_EQ(manager->getLibraryTexture("metal"), nullptr);
    TextureHandle handle = manager->getLibraryTexture("wood");
    ASSERT_NE(handle, nullptr);
    // Comparing the pointers proves sharing; equal pixels would also be found in a copy.
    EXPECT_EQ(handle->asTextureBinding()->getTextureSlots().getTexture(0), wood.get());
    EXPECT_EQ(handle->getWidth(), 1);
}
