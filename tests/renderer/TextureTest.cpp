/*
 * Checks how textures lay out, load and hand over their pixels, and how samplers are parsed and
 * copied. The layout tests compare the level tables with numbers worked out by hand, since level
 * pointers, sizes and cube faces are all derived from them. The loading tests feed raw pixels, PNG
 * files and a surface header from memory and look at the buffer that results. The threaded test
 * keeps two textures apart until the loader has been joined, and only then moves the image across.
 */
#include "support/ImageFiles.h"

#include "textures/QxTexture2D.h"
#include "textures/QxTextureCube.h"
#include "textures/QxTextureSampler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <thread>
#include <vector>

using namespace ImageFiles;

TEST(Texture, MipLevelTablesHalveEachSideDownToOne)
{
    struct Case
    {
        const char* name;
        int format;
        int width;
        int height;
        // Levels asked for. When the expected lists below are empty, none are set up, either
        // because none were asked for or because the request was refused as a whole.
        int levels;
        std::vector<int> widths;
        std::vector<int> heights;
        // Bytes per level, from width * height * bits, rounded down to whole bytes. For RGB 3 x 5
        // the sides go 3, 1, 1 and 5, 2, 1, giving 45, 6 and 3 bytes, 54 in all. At 2 bits per
        // pixel, 2 x 2 is 8 bits or one byte, while 1 x 1 is 2 bits and counts as none.
        std::vector<int> sizes;
        int total;
    };
    // clang-format off
    const Case cases[] = {
        {"RGBA 256 x 64, 9 levels", QxGraphicsTexture::eRGBA8888, 256, 64, 9,
         {256, 128, 64, 32, 16, 8, 4, 2, 1}, {64, 32, 16, 8, 4, 2, 1, 1, 1},
         {65536, 16384, 4096, 1024, 256, 64, 16, 8, 4}, 87388},
        {"2 bits per pixel: 1 byte at 2 x 2, none at 1 x 1", QxGraphicsTexture::eCompressed2bpp, 2, 2, 2,
         {2, 1}, {2, 1}, {1, 0}, 1},
        {"RGB 3 x 5", QxGraphicsTexture::eRGB888, 3, 5, 3, {3, 1, 1}, {5, 2, 1}, {45, 6, 3}, 54},
        {"no levels", QxGraphicsTexture::eRGBA8888, 8, 8, 0, {}, {}, {}, 0},
        {"encoded: no bits", QxGraphicsTexture::eFormatEncoded, 8, 8, 1, {8}, {8}, {0}, 0},
        {"16 levels overflow the offset table", QxGraphicsTexture::eRGBA8888, 1 << 15, 1, 16, {}, {}, {}, 0},
        {"negative level count", QxGraphicsTexture::eRGBA8888, 4, 4, -1, {}, {}, {}, 0},
        {"sides above the image limit", QxGraphicsTexture::eRGBA8888, 1 << 20, 1 << 20, 1, {}, {}, {}, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QxRefPtr<QxTexture2D> texture(new QxTexture2D(c.format, c.width, c.height, c.levels));
        // Must stop the test on a mismatch, because the loop below indexes the expected lists by
        // level.
        ASSERT_EQ(texture->getLevelCount(), int(c.widths.size()));
        int offset = 0;
        for (int level = 0; level < texture->getLevelCount(); ++level) {
            EXPECT_EQ(texture->getLevelWidth(level), c.widths[level]) << level;
            EXPECT_EQ(texture->getLevelHeight(level), c.heights[level]) << level;
            EXPECT_EQ(texture->getLevelSize(level), c.sizes[level]) << level;
            // Levels lie one after another without gaps, so each offset is the sum of the sizes
            // before it.
            EXPECT_EQ(texture->getLevelOffset(level), offset) << level;
            offset += c.sizes[level];
        }
        // The offset table has one entry more than there are levels, and this last one is the end
        // of the data.
        EXPECT_EQ(texture->getLevelOffset(texture->getLevelCount()), c.total);
        EXPECT_EQ(texture->getSize(), c.total);
        EXPECT_EQ(texture->getAllocatedSize(), c.total);
        // A level alone does not mean pixels: the encoded case has one level of zero bytes, and so
        // no pixels.
        EXPECT_EQ(texture->hasPixels(), c.total > 0);
        if (c.total > 0) {
            EXPECT_EQ(texture->getData()->getSize(), unsigned(c.total));
        }
    }

    // A cube's levels describe one face; its size covers six.
    QxRefPtr<QxTextureCube> cube(new QxTextureCube(QxGraphicsTexture::eRGBA8888, QxRefPtr<QxDataBuffer>()));
    // Sets only the description; the level tables are filled by computeMipLevels, which therefore
    // has to follow. One face takes 4 * 4 * 4 = 64 bytes and then 2 * 2 * 4 = 16, and six faces
    // make 480.
    cube->setLayout(QxGraphicsTexture::eRGBA8888, 0, 4, 4, 2);
    cube->computeMipLevels();
    EXPECT_EQ(cube->getLevelSize(0), 64);
    EXPECT_EQ(cube->getSize(), 6 * (64 + 16));
}

TEST(Texture, LevelDataStaysInsideThePixelBuffer)
{
    // The levels take 64, 16 and 4 bytes, so the buffer holds 84 and level 2 begins at byte 80.
    // Level 3 is the first one past the end.
    QxRefPtr<QxTexture2D> texture(new QxTexture2D(QxGraphicsTexture::eRGBA8888, 4, 4, 3));
    const unsigned char* start = texture->getData()->getData();
    EXPECT_EQ(texture->getLevelData(0), start);
    EXPECT_EQ(texture->getLevelData(2), start + 64 + 16);
    EXPECT_EQ(texture->getLevelData(3), nullptr);
    EXPECT_EQ(texture->getLevelData(-1), nullptr);
    // setSize describes a larger picture without reallocating: levels past the buffer have no data.
    texture->setSize(64, 64, 2);
    // The described size is now 16384 + 4096 = 20480 bytes, but the buffer still has 84. Level 1
    // would start at 16384, far behind its end, so the answer has to be null.
    EXPECT_EQ(texture->getAllocatedSize(), 64 * 64 * 4 + 32 * 32 * 4);
    EXPECT_EQ(texture->getLevelData(1), nullptr);
    // A file texture has no data until it is loaded.
    QxRefPtr<QxTexture2D> file(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, std::string("a.png")));
    EXPECT_EQ(file->getKind(), QxEngine::QxGraphicsResource::eKindFile);
    EXPECT_EQ(file->getLevelData(0), nullptr);
}

TEST(Texture, RawPixelsFillLevelZeroOfTheirFormatOnly)
{
    struct Case
    {
        const char* name;
        int format;
        std::string bytes;
        bool accepted;
        std::string expected;
    };
    // Exactly one 2 x 2 picture at three bytes per pixel; with the four letters added it is one at
    // four bytes per pixel.
    const std::string twelve = "abcdefghijkl";
    const Case cases[] = {
        {"RGB, exact", QxGraphicsTexture::eRGB888, twelve, true, twelve},
        {"RGB, more bytes than fit", QxGraphicsTexture::eRGB888, twelve + "mnop", true, twelve},
        {"RGB, fewer bytes: the rest is zero", QxGraphicsTexture::eRGB888, "abc", true,
         std::string("abc") + std::string(9, '\0')},
        {"RGBA", QxGraphicsTexture::eRGBA8888, twelve + "mnop", true, twelve + "mnop"},
        {"luminance is not accepted", QxGraphicsTexture::eLuminance8, twelve, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QxRefPtr<QxTexture2D> texture(new QxTexture2D(c.format, 2, 2, 1));
        // Kept only for comparing addresses. It must not be read through after loading, since an
        // accepted image replaces the buffer and may free it.
        QxDataBuffer* before = texture->getData();
        texture->loadImage(bufferOf(c.bytes).get());
        EXPECT_EQ(texture->getFormat(), c.format);
        EXPECT_EQ(texture->getLevelCount(), 1);
        if (!c.accepted) {
            // A refused format leaves the very same buffer in place, not an equal copy.
            EXPECT_EQ(texture->getData(), before);
            continue;
        }
        ASSERT_NE(texture->getData(), before);
        // Built with an explicit length, because the padded case contains zero bytes that would
        // otherwise end the string.
        EXPECT_EQ(
            std::string(reinterpret_cast<const char*>(texture->getLevelData(0)), texture->getData()->getSize()),
            c.expected);
    }
}

TEST(Texture, CubeFacesAreSquareBlocksOfOneVerticalStrip)
{
    // Six faces of 64 x 64, face f filled with the grey value 10 f (file order +X first, at the top).
    PngLayout strip;
    strip.width = 64;
    strip.height = 6 * 64;
    strip.colorType = PNG_COLOR_TYPE_GRAY;
    // The integer division gives the face: rows 0 to 63 are face 0 with grey 0, rows 320 to 383
    // are face 5 with grey 50.
    for (int y = 0; y < strip.height; ++y)
        strip.rows.push_back(std::vector<uint8_t>(64, uint8_t(10 * (y / 64))));
    QxRefPtr<QxTextureCube> cube(new QxTextureCube(QxGraphicsTexture::eFormatEncoded, std::string("sky.png")));
    cube->loadImage(bufferOf(makePng(strip)).get());
    // The grey file is expanded to four bytes per texel, so each face takes 64 * 64 * 4 = 16384
    // bytes.
    ASSERT_EQ(cube->getFormat(), QxGraphicsTexture::eRGBA8888);
    EXPECT_EQ(cube->getLevelWidth(0), 64);
    // The level describes the whole strip, 6 * 64 rows, and not a single face.
    EXPECT_EQ(cube->getLevelHeight(0), 384);
    const unsigned char* start = cube->getLevelData(0);
    // Face 2 starts 32768 bytes in. Faces count from 0 to 5, so 6 has no data.
    EXPECT_EQ(cube->getFaceLevelData(2, 0), start + 2 * 64 * 64 * 4);
    EXPECT_EQ(cube->getFaceLevelData(6, 0), nullptr);
    // Rows run bottom to top, so the buffer starts with the file's last face.
    EXPECT_EQ(cube->getFaceLevelData(0, 0)[0], 50);
    EXPECT_EQ(cube->getFaceLevelData(5, 0)[0], 0);
}

TEST(Texture, CubeDataRewritesASingleSurfaceHeaderOnlyWhenItIsComplete)
{
    // Thirteen 4-byte fields make the 52 bytes of a complete header, with the surface count in the
    // last one. A length above 52 appends zero bytes as data, 8 of them for 60, and a length of 51
    // cuts into the surface count.
    auto headerBytes = [](uint32_t surfaces, size_t length) {
        std::vector<uint32_t> fields = {52, 600, 100, 1, 0x22, 60000, 32, 0, 0, 0, 0, 0x21525650, surfaces};
        std::string bytes(reinterpret_cast<const char*>(fields.data()), 52);
        bytes.resize(length, '\0');
        return bytes;
    };
    auto header = [&](uint32_t surfaces, size_t length) { return bufferOf(headerBytes(surfaces, length)); };
    // The index counts 4-byte fields. Copying the value out avoids reading an integer through a
    // byte pointer that may not be aligned for it.
    auto field = [](const QxDataBuffer* data, int index) {
        uint32_t value;
        std::memcpy(&value, data->getData() + 4 * index, 4);
        return value;
    };
    QxRefPtr<QxTextureCube> cube(new QxTextureCube(QxGraphicsTexture::eFormatEncoded, QxRefPtr<QxDataBuffer>()));

    // With one surface the header is rewritten for six: field 1 goes from 600 to 100 and field 5
    // from 60000 to 10000, a sixth each, field 12 becomes 6, and field 4 gains the bit 0x1000.
    // Field 2 stays at 100. The size counts all 60 bytes, header included.
    cube->setData(header(1, 60));
    EXPECT_EQ(cube->getSize(), 60);
    EXPECT_EQ(field(cube->getData(), 1), 100u);
    EXPECT_EQ(field(cube->getData(), 4), 0x1022u);
    EXPECT_EQ(field(cube->getData(), 5), 10000u);
    EXPECT_EQ(field(cube->getData(), 12), 6u);
    EXPECT_EQ(field(cube->getData(), 2), 100u);

    // Already six surfaces, so field 1 must not be divided again. With exactly 52 bytes the header
    // also counts as complete without any data behind it.
    cube->setData(header(6, 52));
    EXPECT_EQ(field(cube->getData(), 1), 600u);

    // One byte shorter than the header: kept as it is. The bytes are an allocation of exactly their size, so
    // that reading the surface count, which would pass their end, is caught by the address sanitizer.
    const std::string shortHeader = headerBytes(1, 51);
    QxRefPtr<QxDataBuffer> shortBytes = bufferOf(shortHeader);
    cube->setData(shortBytes);
    EXPECT_EQ(cube->getData(), shortBytes.get());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(shortBytes->getData()), 51), shortHeader);
    // Null takes the data away again, and the size must fall to 0 with it.
    cube->setData(nullptr);
    EXPECT_FALSE(cube->hasPixels());
    EXPECT_EQ(cube->getSize(), 0);
}

// Opacity as sampled: formats without alpha are always opaque, those with alpha only when every texel's alpha
// is at its maximum (packed 16-bit formats hold it in their low bits), A8 and compressed formats never; texels
// past the bytes given count as transparent.
TEST(Texture, OpaqueTexelsAreThoseEverySampleOfWhichHasAlphaOne)
{
    // Lays the 16-bit values out in the machine's own byte order, as packed texels lie in memory.
    const auto words = [](std::initializer_list<uint16_t> values) {
        std::vector<unsigned char> bytes(values.size() * 2);
        std::memcpy(bytes.data(), values.begin(), bytes.size());
        return bytes;
    };
    const struct
    {
        const char* mName;
        int mFormat;
        std::vector<unsigned char> mBytes;
        // Given apart from the bytes, so that a case can promise more texels than it delivers:
        // four bytes of RGBA8888 for two texels leave the second one transparent. The RGB and L8
        // cases pass no bytes at all and are still opaque.
        size_t mTexels;
        bool mOpaque;
    } cases[] = {
        {"RGBA8888, alpha 255", QxGraphicsTexture::eRGBA8888, {1, 2, 3, 255, 9, 9, 9, 255}, 2, true},
        {"RGBA8888, one alpha 254", QxGraphicsTexture::eRGBA8888, {1, 2, 3, 255, 9, 9, 9, 254}, 2, false},
        {"RGBA8888, bytes for one texel of two", QxGraphicsTexture::eRGBA8888, {1, 2, 3, 255}, 2, false},
        {"RGBA4444, alpha 15", QxGraphicsTexture::eRGBA4444, words({0x123f, 0x000f}), 2, true},
        {"RGBA4444, alpha 14", QxGraphicsTexture::eRGBA4444, words({0x123f, 0xfffe}), 2, false},
        {"RGBA5551, alpha bit set", QxGraphicsTexture::eRGBA5551, words({0x0001, 0xffff}), 2, true},
        {"RGBA5551, alpha bit clear", QxGraphicsTexture::eRGBA5551, words({0x0001, 0xfffe}), 2, false},
        {"LA88, alpha 255", QxGraphicsTexture::eLuminanceAlpha88, {0, 255, 7, 255}, 2, true},
        {"LA88, alpha 0", QxGraphicsTexture::eLuminanceAlpha88, {0, 255, 7, 0}, 2, false},
        {"RGB888", QxGraphicsTexture::eRGB888, {}, 4, true},
        {"RGB565", QxGraphicsTexture::eRGB565, {}, 4, true},
        {"L8", QxGraphicsTexture::eLuminance8, {}, 4, true},
        {"A8, alpha 255", QxGraphicsTexture::eAlpha8, {255, 255}, 2, false},
        {"compressed", QxGraphicsTexture::eCompressed4bppA, std::vector<unsigned char>(16, 255), 4, false},
        {"encoded", QxGraphicsTexture::eFormatEncoded, std::vector<unsigned char>(16, 255), 4, false},
    };
    // In the packed formats 0x123f ends in 15, the full 4-bit alpha, and 0xfffe ends in 14, which
    // is not enough; with a single alpha bit, 0xfffe has it clear. Where an alpha value spoils the
    // result it is in the second texel, so looking at the first alone would not do.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        // For the cases without bytes the data pointer may be null; the size of 0 passed beside it
        // says that nothing can be read.
        EXPECT_EQ(QxGraphicsTexture::hasOpaqueTexels(c.mFormat, c.mBytes.data(), c.mBytes.size(), c.mTexels),
                  c.mOpaque);
    }
}

TEST(Texture, ColourTexturesScaleAndTruncateEachComponent)
{
    struct Case
    {
        float rgba[4];
        uint8_t texel[4];
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Components are multiplied by 255 and cut off, not rounded: 0.5 gives 127.5 and so 127, and
    // 0.999 gives 254.7 and so 254. Values below 0 or above 1 are clamped first, and a NaN ends up
    // as 0.
    const Case cases[] = {
        {{1.0f, 0.5f, 0.0f, 1.0f}, {255, 127, 0, 255}},
        {{0.999f, 0.25f, 0.1f, 0.0f}, {254, 63, 25, 0}},
        {{-1.0f, 2.0f, nan, 1.0f}, {0, 255, 0, 255}},
    };
    for (const Case& c : cases) {
        QxRefPtr<QxTexture2D> texture =
            QxTexture2D::createColorTexture(c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3]);
        ASSERT_EQ(texture->getFormat(), QxGraphicsTexture::eRGBA8888);
        ASSERT_EQ(texture->getLevelCount(), 1);
        EXPECT_EQ(texture->getLevelWidth(0), 1);
        ASSERT_EQ(texture->getSize(), 4);
        // Comparing all four bytes as one list shows the whole texel when a component is wrong.
        // The size asserted above guarantees that four bytes are there.
        EXPECT_EQ(std::vector<uint8_t>(texture->getLevelData(0), texture->getLevelData(0) + 4),
                  std::vector<uint8_t>(c.texel, c.texel + 4));
    }
}

// The renderer realises a texture as soon as it finds pixels; it must then find the tables that describe
// them, never the pixels of a new picture with the tables of the old one. A load thread decodes into a
// texture of its own while frames read the drawn one, unlocked; the main thread then publishes the image
// in one step.
TEST(TextureLoadThreads, SeePixelsOnlyWithTheirLevelTables)
{
    PngLayout layout;
    layout.width = 64;
    layout.height = 32;
    layout.colorType = PNG_COLOR_TYPE_RGB;
    layout.rows.assign(32, std::vector<uint8_t>(64 * 3, 0x7F));
    // One encoded file serves all rounds; the loaders only read it.
    const QxRefPtr<QxDataBuffer> file = bufferOf(makePng(layout));
    // Repeated because the threads interleave differently from run to run, and a single pass could
    // miss a bad moment.
    for (int round = 0; round < 20; ++round) {
        // Drawn before, as 2 x 2 pixels of its own.
        QxRefPtr<QxTexture2D> drawn(new QxTexture2D(QxGraphicsTexture::eRGBA8888, 2, 2, 1));
        const QxDataBuffer* before = drawn->getData();
        QxRefPtr<QxTexture2D> decoded(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, 0, 0, 0));
        // Written by the loader and read by this thread while both run, so it has to be atomic.
        std::atomic<bool> done{false};
        std::thread loader([&] {
            decoded->loadImage(file.get());
            done = true;
        });
        // Goes false at the first sight of a changed buffer or width, which also ends the polling.
        // The result is checked only after the join, so the thread is finished before a check is
        // made.
        bool untouched = true;
        while (!done && untouched)
            untouched = drawn->getData() == before && drawn->getLevelWidth(0) == 2;
        loader.join();
        EXPECT_TRUE(untouched);

        // Runs after the join, so the whole decoded image is visible to this thread. The pixels
        // are moved and not shared: the source is empty afterwards, which is why a second call
        // returns false.
        ASSERT_TRUE(drawn->takeImage(*decoded));
        EXPECT_FALSE(decoded->hasPixels());
        EXPECT_EQ(drawn->getFormat(), QxGraphicsTexture::eRGBA8888);
        EXPECT_EQ(drawn->getLevelCount(), 1);
        EXPECT_EQ(drawn->getLevelWidth(0), 64);
        EXPECT_EQ(drawn->getLevelHeight(0), 32);
        EXPECT_EQ(drawn->getLevelOffset(1), 64 * 32 * 4);
        // Ties the tables to the buffer: 64 * 32 * 4 = 8192 bytes by the level's sides must be
        // just what the buffer holds.
        EXPECT_EQ(unsigned(drawn->getLevelWidth(0) * drawn->getLevelHeight(0) * 4), drawn->getData()->getSize());
        EXPECT_EQ(drawn->getSize(), 64 * 32 * 4);
        // Nothing left to publish: nothing changes.
        EXPECT_FALSE(drawn->takeImage(*decoded));
        EXPECT_EQ(drawn->getLevelWidth(0), 64);
    }
}

TEST(TextureSampler, NamesParseExactlyAndCopiesShareTheTexture)
{
    struct Case
    {
        // A function pointer lets one table cover the four parsers.
        int (*parse)(const std::string&);
        const char* text;
        int value;
    };
    // The rejected texts are near misses: a small letter, a trailing space, a missing prefix,
    // nothing at all. Each must give 0 and not the closest name.
    const Case cases[] = {
        {&QxTextureSampler::parseType, "eST_Cube", QxTextureSampler::eST_Cube},
        {&QxTextureSampler::parseType, "eST_2d", 0},
        {&QxTextureSampler::parseFilter, "eSF_Linear_Nearest", QxTextureSampler::eSF_Linear_Nearest},
        {&QxTextureSampler::parseFilter, "eSF_linear", 0},
        {&QxTextureSampler::parseFilter, "", 0},
        {&QxTextureSampler::parseClamp, "eSC_Repeat", QxTextureSampler::eSC_Repeat},
        {&QxTextureSampler::parseClamp, "eSC_Repeat ", 0},
        {&QxTextureSampler::parseMode, "eSM_Combine", QxTextureSampler::eSM_Combine},
        {&QxTextureSampler::parseMode, "Combine", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.parse(c.text), c.value) << '"' << c.text << '"';

    QxRefPtr<QxTexture2D> texture = QxTexture2D::createColorTexture(1, 1, 1, 1);
    QxRefPtr<QxTextureSampler> original(new QxTextureSampler());
    EXPECT_EQ(original->getMode(), QxTextureSampler::eSM_Modulate);
    original->setTexture(texture.get());
    original->setType(QxTextureSampler::eST_2D);
    original->setFilter(QxTextureSampler::eSF_Linear_Linear);
    // Only axis 1 is set, so the copy has to show eSC_None for axes 0 and 2. The call for axis 3
    // must not spill into a neighbouring field.
    original->setClamp(1, QxTextureSampler::eSC_Repeat);
    original->setClamp(3, QxTextureSampler::eSC_Repeat); // no such axis: ignored
    QxRefPtr<QxTextureSampler> copy(new QxTextureSampler(*original));
    // The original is released before the copy is examined, so the copy cannot lean on it. The
    // texture then has two owners, the variable here and the copy; a count of 3 would mean that
    // the original had not given its reference back.
    original = nullptr;
    EXPECT_EQ(copy->getTexture(), texture.get());
    EXPECT_EQ(texture->getRefCount(), 2);
    EXPECT_EQ(copy->getType(), QxTextureSampler::eST_2D);
    EXPECT_EQ(copy->getFilter(), QxTextureSampler::eSF_Linear_Linear);
    EXPECT_EQ(copy->getClamp(0), QxTextureSampler::eSC_None);
    EXPECT_EQ(copy->getClamp(1), QxTextureSampler::eSC_Repeat);
    EXPECT_EQ(copy->getClamp(2), QxTextureSampler::eSC_None);
}
