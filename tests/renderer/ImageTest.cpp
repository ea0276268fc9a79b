/*
 * Tests the PNG and JPEG readers, the image size limits and loading a picture into a texture, with
 * files built in memory. The helpers make valid files and then damage them: cut short, one byte
 * changed, or announcing a size their data does not fill. The tests compare decoded pixels with
 * hand-written ones, bottom row first, and check that bad input is refused with an empty result.
 * The last test also bounds the largest single allocation made while a file is being refused.
 */
#include "support/ImageFiles.h"
#include "support/LargestAllocation.h"

#include "images/QxImage.h"
#include "images/QxJpegImageReader.h"
#include "images/QxPngImageReader.h"
#include "textures/QxTexture2D.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <zlib.h>

using namespace ImageFiles;

namespace {

using Pixels = std::vector<uint8_t>;

// 2 x 2 pictures: top row A B, bottom row C D, so a decoder that keeps the file's row order fails.
PngLayout png2x2(int colorType, int bitDepth, std::vector<std::vector<uint8_t>> rows)
{
    // The size is not set here, so the helper relies on the default width and height of PngLayout.
    PngLayout layout;
    layout.colorType = colorType;
    layout.bitDepth = bitDepth;
    layout.rows = std::move(rows);
    return layout;
}

// A JPEG of two horizontal bands (top: `top`, bottom: `bottom`), and the picture a decoder should give:
// bottom band first, grey spread over three channels.
struct Bands
{
    std::string file;
    // Three bytes per pixel, even when the file has one component.
    Pixels expected;
};

// `top` and `bottom` each hold a single pixel of `components` bytes, repeated over their band. The
// height must be even: with 5 rows the file would have 2 rows of `top` and 3 of `bottom`, and
// turning it over would not give the 2 and 3 that are expected here.
Bands jpegBands(int components, Pixels top, Pixels bottom, int width = 16, int height = 16,
                bool progressive = false)
{
    Pixels source;
    Pixels expected;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // One pass builds both pictures by swapping the bands: with 16 rows, rows 0 to 7 are
            // `top` in the file and `bottom` in the expected pixels.
            const Pixels& file = y < height / 2 ? top : bottom;
            const Pixels& memory = y < height / 2 ? bottom : top;
            source.insert(source.end(), file.begin(), file.end());
            // A grey pixel has just component 0, so it is repeated: {200} becomes 200, 200, 200.
            for (int c = 0; c < 3; ++c)
                expected.push_back(memory[components == 1 ? 0 : c]);
        }
    return {makeJpeg(width, height, components, source, progressive), expected};
}

std::string truncated(const std::string& bytes, double fraction)
{
    // Rounds down: 0.8 of 101 bytes keeps 80.
    return bytes.substr(0, size_t(double(bytes.size()) * fraction));
}

// A byte in the middle of the compressed data flipped: the chunk's CRC no longer matches.
std::string corrupted(std::string bytes)
{
    // XOR with a non-zero value is sure to change the byte, whatever it was.
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5A);
    return bytes;
}

std::string bigEndian(uint32_t value, int bytes)
{
    // The highest byte comes first: 8192 in two bytes is 0x20, 0x00. Bits above the requested
    // bytes are dropped.
    std::string out;
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out += char((value >> shift) & 0xFF);
    return out;
}

// The file with the picture size in its frame header replaced.
std::string withJpegSize(std::string file, int width, int height)
{
    // Skips the two bytes of the start marker, so that `at` stands on the first segment.
    size_t at = 2;
    // The bound keeps the furthest byte touched, at + 8, inside the file.
    while (at + 9 < file.size() && uint8_t(file[at]) == 0xFF) {
        const uint8_t marker = uint8_t(file[at + 1]);
        // The frame headers of baseline (0xC0) and progressive (0xC2) JPEG.
        if (marker == 0xC0 || marker == 0xC2) {
            // Two marker bytes, two of length and one of sample precision come before the height;
            // the width follows it. The replacements have the same length, so the rest of the file
            // does not move.
            file.replace(at + 5, 2, bigEndian(uint32_t(height), 2));
            file.replace(at + 7, 2, bigEndian(uint32_t(width), 2));
            return file;
        }
        // A segment's length counts its own two bytes but not the marker's, hence the 2: a length
        // of 16 moves `at` by 18.
        at += 2 + (uint8_t(file[at + 2]) << 8 | uint8_t(file[at + 3]));
    }
    // Fails the test but does not stop it, so the unchanged file is still returned.
    ADD_FAILURE() << "no frame header";
    return file;
}

std::string pngChunk(const std::string& type, const std::string& data)
{
    // The CRC covers type and data, while the length field counts the data alone: an IEND chunk
    // has length 0 but still a CRC over its four letters.
    const std::string body = type + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
    return bigEndian(uint32_t(data.size()), 4) + body + bigEndian(uint32_t(crc), 4);
}

// A PNG announcing `width` x `height` RGBA pixels whose image data stops after `rows` rows of zeros (and
// whose file ends properly after that).
std::string pngHoldingRows(uint32_t width, uint32_t height, bool interlaced, size_t rows)
{
    // The 13 bytes of IHDR: width, height, bit depth 8, colour type 6 (RGBA), compression 0,
    // filter 0 and the interlace flag. The explicit length 4 is needed because the literal
    // contains zero bytes, at which the string would otherwise end.
    const std::string header =
        bigEndian(width, 4) + bigEndian(height, 4) + std::string("\x08\x06\0\0", 4) + char(interlaced ? 1 : 0);
    // A row is one filter byte and four bytes per pixel, 65537 bytes for a width of 16384. A zero
    // filter byte means the row is unfiltered.
    std::string raw(rows * (1 + 4 * size_t(width)), '\0');
    // Room to spare, so that a single deflate call can take the whole input.
    std::string compressed(compressBound(uLong(raw.size())) + 64, '\0');
    z_stream zs{};
    deflateInit(&zs, 9);
    zs.next_in = reinterpret_cast<Bytef*>(raw.data());
    zs.avail_in = uInt(raw.size());
    zs.next_out = reinterpret_cast<Bytef*>(compressed.data());
    zs.avail_out = uInt(compressed.size());
    // A sync flush writes out what was given so far but does not end the zlib stream, as Z_FINISH
    // would. A decoder gets the rows and then finds the data at an end too early.
    deflate(&zs, Z_SYNC_FLUSH);
    compressed.resize(zs.total_out);
    deflateEnd(&zs);
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", compressed) +
           pngChunk("IEND", "");
}

} // namespace

TEST(Image, FilesDecodeIntoTexturesBottomRowFirstOrFailCleanly)
{
    const Bands colourJpeg = jpegBands(3, {250, 10, 10}, {10, 10, 250});
    const Bands greyJpeg = jpegBands(1, {200}, {40});
    const Bands progressiveJpeg = jpegBands(3, {250, 10, 10}, {10, 10, 250}, 16, 16, true);
    // Rows of 768 bytes: they arrive in several blocks.
    const Bands tallJpeg = jpegBands(3, {250, 10, 10}, {10, 10, 250}, 256, 600);
    const std::string rgbPng =
        makePng(png2x2(PNG_COLOR_TYPE_RGB, 8, {{255, 0, 0, 0, 255, 0}, {0, 0, 255, 255, 255, 255}}));
    PngLayout palette = png2x2(PNG_COLOR_TYPE_PALETTE, 2, {{0x10}, {0x80}}); // indices 0 1 / 2 0, packed
    palette.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    // Two alpha values for three colours: the third has none and must come out opaque, as the 255
    // after 70, 80, 90 in the expected pixels shows.
    palette.paletteAlpha = {0, 128};
    PngLayout interlaced = png2x2(PNG_COLOR_TYPE_RGB, 8, {{255, 0, 0, 0, 255, 0}, {0, 0, 255, 255, 255, 255}});
    interlaced.interlaced = true;
    // One pixel over the side limit but otherwise valid. At one bit per pixel the row stays small,
    // its size rounded up to whole bytes.
    PngLayout wide;
    wide.width = QxEngine::QxImage::mscMaxSide + 1;
    wide.height = 1;
    wide.colorType = PNG_COLOR_TYPE_GRAY;
    wide.bitDepth = 1;
    wide.rows = {std::vector<uint8_t>(size_t(wide.width + 7) / 8, 0xAA)};

    struct Case
    {
        const char* name;
        std::string file;
        int format; // eFormatEncoded: refused, the texture stays empty
        int width;
        int height;
        // Bottom row first. In the 1-bit case the row bytes 0x80 and 0x40 are the pixels 1 0 and 0
        // 1, so the grey values in memory are 0, 255, 255, 0.
        Pixels pixels;
        // The largest difference allowed in a byte: 0 for PNG, which is lossless, and a few steps
        // for JPEG, which is not.
        int tolerance;
    };
    const int rgba = QxGraphicsTexture::eRGBA8888;
    const int rgb = QxGraphicsTexture::eRGB888;
    const int none = QxGraphicsTexture::eFormatEncoded;
    // clang-format off
    const Case cases[] = {
        {"RGB: opaque alpha added", rgbPng, rgba, 2, 2,
         {0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255}, 0},
        {"RGBA: alpha kept",
         makePng(png2x2(PNG_COLOR_TYPE_RGBA, 8, {{255, 0, 0, 10, 0, 255, 0, 20}, {0, 0, 255, 30, 1, 2, 3, 40}})),
         rgba, 2, 2, {0, 0, 255, 30, 1, 2, 3, 40, 255, 0, 0, 10, 0, 255, 0, 20}, 0},
        {"2-bit palette with transparency", makePng(palette), rgba, 2, 2,
         {70, 80, 90, 255, 10, 20, 30, 0, 10, 20, 30, 0, 40, 50, 60, 128}, 0},
        {"16-bit RGBA: high bytes",
         makePng(png2x2(PNG_COLOR_TYPE_RGBA, 16,
                        {{0xAB, 0x12, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0x80, 0, 0, 0, 0x10, 0x01},
                         {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0}})),
         rgba, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 0xAB, 0, 0, 0xFF, 0, 0x80, 0, 0x10}, 0},
        {"grey with alpha: red = green = blue",
         makePng(png2x2(PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{100, 200, 50, 0}, {0, 255, 255, 128}})), rgba, 2, 2,
         {0, 0, 0, 255, 255, 255, 255, 128, 100, 100, 100, 200, 50, 50, 50, 0}, 0},
        {"8-bit grey: expanded, opaque", makePng(png2x2(PNG_COLOR_TYPE_GRAY, 8, {{10, 20}, {30, 40}})), rgba, 2, 2,
         {30, 30, 30, 255, 40, 40, 40, 255, 10, 10, 10, 255, 20, 20, 20, 255}, 0},
        {"1-bit grey: expanded to full range", makePng(png2x2(PNG_COLOR_TYPE_GRAY, 1, {{0x80}, {0x40}})), rgba, 2,
         2, {0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255}, 0},
        {"interlaced RGB", makePng(interlaced), rgba, 2, 2,
         {0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255}, 0},
        {"colour JPEG", colourJpeg.file, rgb, 16, 16, colourJpeg.expected, 12},
        {"greyscale JPEG: three equal channels", greyJpeg.file, rgb, 16, 16, greyJpeg.expected, 6},
        {"progressive JPEG", progressiveJpeg.file, rgb, 16, 16, progressiveJpeg.expected, 12},
        {"tall JPEG", tallJpeg.file, rgb, 256, 600, tallJpeg.expected, 12},
        {"garbage", "this is not an image at all", none, 0, 0, {}, 0},
        {"PNG signature, garbage after", std::string("\x89PNG\r\n\x1a\n", 8) + "no chunk", none, 0, 0, {}, 0},
        {"PNG signature alone", std::string("\x89PNG\r\n\x1a\n", 8), none, 0, 0, {}, 0},
        {"JPEG marker, garbage after", "\xFF\xD8 garbage that is no segment", none, 0, 0, {}, 0},
        {"truncated PNG", truncated(rgbPng, 0.8), none, 0, 0, {}, 0},
        {"PNG with a damaged chunk", corrupted(rgbPng), none, 0, 0, {}, 0},
        {"truncated JPEG", truncated(colourJpeg.file, 0.6), none, 0, 0, {}, 0},
        {"JPEG without its last bytes", truncated(colourJpeg.file, 0.97), none, 0, 0, {}, 0},
        {"PNG wider than an image may be", makePng(wide), none, 0, 0, {}, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QxRefPtr<QxDataBuffer> bytes = bufferOf(c.file);

        // Starts out empty in the encoded format, the state a refused file must leave it in.
        QxRefPtr<QxTexture2D> texture(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, 0, 0, 0));
        texture->loadImage(bytes.get());
        EXPECT_EQ(texture->getFormat(), c.format);
        if (c.format == none) {
            EXPECT_FALSE(texture->hasPixels());
            EXPECT_EQ(texture->getLevelCount(), 0);
            continue;
        }
        ASSERT_TRUE(texture->hasPixels());
        EXPECT_EQ(texture->getLevelCount(), 1);
        EXPECT_EQ(texture->getLevelWidth(0), c.width);
        EXPECT_EQ(texture->getLevelHeight(0), c.height);
        // Must hold before the loop below, which reads as many bytes as the case expects.
        ASSERT_EQ(texture->getData()->getSize(), c.pixels.size());
        EXPECT_EQ(texture->getSize(), int(c.pixels.size()));
        EXPECT_EQ(texture->getLevelSize(0), int(c.pixels.size()));
        const unsigned char* pixels = texture->getLevelData(0);
        // Keeps the worst difference and checks it once, so a wrong picture gives one message and
        // not one per byte.
        int worst = 0;
        for (size_t i = 0; i < c.pixels.size(); ++i)
            worst = std::max(worst, std::abs(int(pixels[i]) - int(c.pixels[i])));
        EXPECT_LE(worst, c.tolerance);
    }
}

TEST(Image, ReadersDeliverTheirComponentsAndAcceptTheirExtensionExactly)
{
    QxPngImageReader png;
    QxJpegImageReader jpeg;
    const std::string greyPng = makePng(png2x2(PNG_COLOR_TYPE_GRAY, 8, {{10, 20}, {30, 40}}));
    // The temporary buffer lives until the end of the full expression, so the raw pointer stays
    // valid during the read.
    QxRefPtr<QxEngine::QxImage> image = png.read(bufferOf(greyPng).get());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getComponents(), 4);
    image = jpeg.read(bufferOf(jpegBands(1, {200}, {40}).file).get());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getComponents(), 3);
    // Each reader refuses the other's files and empty input.
    EXPECT_FALSE(jpeg.read(bufferOf(greyPng).get()));
    EXPECT_FALSE(png.read(bufferOf(jpegBands(3, {1, 2, 3}, {4, 5, 6}).file).get()));
    EXPECT_FALSE(png.read(nullptr));
    EXPECT_FALSE(jpeg.read(bufferOf("").get()));

    struct Case
    {
        // A reference to the base class lets one table hold cases for both readers.
        const QxEngine::QxImageReader& reader;
        const char* extension;
        bool accepted;
    };
    const Case cases[] = {{jpeg, "jpg", true}, {jpeg, "JPG", false}, {jpeg, "jpeg", false}, {jpeg, ".jpg", false},
                          {png, "png", true},  {png, "PNG", false},  {png, "jpg", false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.reader.acceptsExtension(c.extension), c.accepted) << c.extension;
}

TEST(Image, SizesAreCheckedIn64BitsAgainstThePixelLimit)
{
    struct Case
    {
        int width;
        int height;
        int components;
        // 0 means the size is refused.
        size_t bytes;
    };
    // The two negative sides multiply to a positive 4, so a check of the product alone would let
    // them through. The last case has more than the four components an image may have.
    const Case cases[] = {
        {2, 3, 4, 24},
        {QxEngine::QxImage::mscMaxSide, 4096, 4, size_t(QxEngine::QxImage::mscMaxSide) * 4096 * 4},
        {QxEngine::QxImage::mscMaxSide + 1, 1, 1, 0},
        {QxEngine::QxImage::mscMaxSide, QxEngine::QxImage::mscMaxSide, 1, 0}, // 2^28 pixels
        {65536, 65536, 4, 0},                                                 // wraps to 0 in 32 bits
        {0, 5, 3, 0},
        {-2, -2, 4, 0},
        {4, 4, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " x " << c.components);
        EXPECT_EQ(QxEngine::QxImage::getByteCount(c.width, c.height, c.components), c.bytes);
        // Builds an image only for the small case; the largest accepted size would need mscMaxSide
        // * 4096 * 4 bytes.
        if (c.bytes != 0 && c.bytes < 1024) {
            QxRefPtr<QxEngine::QxImage> image(new QxEngine::QxImage(c.width, c.height, c.components));
            EXPECT_TRUE(image->getData());
        }
    }
    // A refused size must show as an image without data and with size 0, which callers can test
    // for.
    QxRefPtr<QxEngine::QxImage> refused(new QxEngine::QxImage(65536, 65536, 4));
    EXPECT_EQ(refused->getData(), nullptr);
    EXPECT_EQ(refused->getSize(), 0u);
}

// A header is only a promise: a file that announces a large picture and holds a few rows fails without
// costing the memory of the picture it announced.
TEST(Image, PicturesLargerThanTheirDataFailWithoutTheirAnnouncedMemory)
{
    const Pixels grey(16 * 16, 128);
    const std::string baseline = makeJpeg(16, 16, 1, grey);
    const std::string progressive = makeJpeg(16, 16, 1, grey, true);
    QxJpegImageReader jpeg;
    QxPngImageReader png;
    struct Case
    {
        const char* name;
        QxEngine::QxImageReader& reader;
        std::string file;
    };
    // Decoded, 8192 x 8192 with three channels would take 192 MiB and 16384 x 4096 with four 256
    // MiB, far above the 4 MiB allowed below. Cutting two bytes from the baseline file removes its
    // end marker.
    const Case cases[] = {
        {"JPEG announcing 8192 x 8192, data for 16 x 16, then its end marker", jpeg,
         withJpegSize(baseline, 8192, 8192)},
        {"the same without its end marker", jpeg,
         withJpegSize(baseline.substr(0, baseline.size() - 2), 8192, 8192)},
        {"progressive JPEG announcing 8192 x 8192", jpeg, withJpegSize(progressive, 8192, 8192)},
        {"PNG announcing 16384 x 4096, holding 4 rows", png, pngHoldingRows(16384, 4096, false, 4)},
        {"interlaced PNG announcing 16384 x 4096", png, pngHoldingRows(16384, 4096, true, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made before the allocation watch, so that the copy of the file is already in memory when
        // the watch is created.
        QxRefPtr<QxDataBuffer> bytes = bufferOf(c.file);
        LargestAllocation largest;
        EXPECT_FALSE(c.reader.read(bytes.get()));
        // Where allocations cannot be watched the memory bound is skipped, but the refusal above
        // is still checked.
        if (LargestAllocation::isWatching()) {
            EXPECT_LT(largest.get(), size_t(4) << 20);
        }
    }
}
