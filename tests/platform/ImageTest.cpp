/*
 * Checks that images decode, encode, stretch, tint and convert to premultiplied form with exact or
 * closely bounded pixels, and that bad input gives an empty result. Encoded input is built in
 * memory, and helpers patch or cut it so that a chosen part is wrong. Pixels are four bytes, red,
 * green, blue and alpha, with colour not multiplied by alpha; a separate scale turns pixels into
 * points. Each test builds its own images, so their order does not matter.
 */
#include "support/ImageFiles.h"
#include "support/LargestAllocation.h"
#include "support/TempDir.h"

#include "platform/drawing/Color.h"
#include "platform/drawing/Image.h"
#include "platform/drawing/PremultipliedBitmap.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// A valid PNG whose header claims another size (the header checksum recomputed), so only the size is wrong.
std::string pngClaiming(std::uint32_t width, std::uint32_t height)
{
    ImageFiles::PngLayout layout;
    layout.rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
    std::string png = ImageFiles::makePng(layout);
    // Width sits at byte 16 and height at byte 20, both big-endian: 20000 is written as 00 00 4E
    // 20.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = char(width >> (24 - 8 * i));
        png[20 + i] = char(height >> (24 - 8 * i));
    }
    // The checksum covers the chunk's type and data but not its length: 4 + 13 = 17 bytes from
    // byte 12. It is stored right behind them, at byte 29.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
    for (int i = 0; i < 4; ++i)
        png[29 + i] = char(crc >> (24 - 8 * i));
    return png;
}

// A JPEG whose frame header claims another size.
std::string jpegClaiming(std::uint16_t width, std::uint16_t height)
{
    std::string jpeg = ImageFiles::makeJpeg(8, 8, 1, std::vector<std::uint8_t>(64, 100));
    const size_t frame = jpeg.find("\xff\xc0");
    // After the two marker bytes come a two-byte length and one precision byte, so the size starts
    // at offset 5, height before width. 60000 is written as EA 60.
    jpeg[frame + 5] = char(height >> 8);
    jpeg[frame + 6] = char(height);
    jpeg[frame + 7] = char(width >> 8);
    jpeg[frame + 8] = char(width);
    return jpeg;
}

// Compares only as many channels as expected holds, so three values leave alpha unchecked. The
// tolerance is inclusive.
bool near(const std::uint8_t* pixel, std::vector<int> expected, int tolerance)
{
    for (size_t c = 0; c < expected.size(); ++c)
        if (std::abs(int(pixel[c]) - expected[c]) > tolerance)
            return false;
    return true;
}

} // namespace

TEST(Images, PngAndJpegDecodeFromBytesAndFilesAtTheGivenScale)
{
    std::vector<std::uint8_t> rgb;
    // The left half is (200, 40, 30) and the right half (20, 40, 220). The cases sample x = 2 and
    // x = 12, away from the edge at x = 8, where lossy compression would blur the two.
    for (int i = 0; i < 16 * 8; ++i) {
        const bool left = i % 16 < 8;
        rgb.insert(rgb.end(), {std::uint8_t(left ? 200 : 20), 40, std::uint8_t(left ? 30 : 220)});
    }
    ImageFiles::PngLayout greyAlpha;
    greyAlpha.width = 2;
    greyAlpha.height = 1;
    greyAlpha.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    // Two pixels of grey and alpha. The one at x = 1 is grey 200 with alpha 210, which must spread
    // to {200, 200, 200, 210}.
    greyAlpha.rows = {{10, 20, 200, 210}};
    struct Case
    {
        const char* name;
        std::string bytes;
        int width;
        int height;
        int x;
        std::vector<int> expected; // the pixel at (x, 0)
        int tolerance;
    };
    const Case cases[] = {
        {"PNG grey and alpha", ImageFiles::makePng(greyAlpha), 2, 1, 1, {200, 200, 200, 210}, 0},
        {"JPEG colour", ImageFiles::makeJpeg(16, 8, 3, rgb), 16, 8, 12, {20, 40, 220, 255}, 6},
        {"JPEG progressive", ImageFiles::makeJpeg(16, 8, 3, rgb, true), 16, 8, 2, {200, 40, 30, 255}, 6},
        {"JPEG grey",
         ImageFiles::makeJpeg(8, 8, 1, std::vector<std::uint8_t>(64, 90)),
         8,
         8,
         3,
         {90, 90, 90, 255},
         2},
    };
    TempDir dir;
    for (const Case& c : cases) {
        platform::Image image;
        platform::Error error;
        ASSERT_TRUE(platform::decodeImage(bytesOf(c.bytes), image, &error, 2.0))
            << c.name << ": " << error.mReason;
        EXPECT_EQ(image.mWidth, c.width) << c.name;
        EXPECT_EQ(image.mHeight, c.height) << c.name;
        EXPECT_EQ(image.mScale, 2.0) << c.name;
        // The scale only changes the size in points: 16 pixels at scale 2 are 8 points wide, while
        // mWidth stays 16.
        EXPECT_DOUBLE_EQ(image.widthInPoints(), c.width / 2.0) << c.name;
        EXPECT_TRUE(near(image.pixel(c.x, 0), c.expected, c.tolerance)) << c.name;

        platform::Image fromFile;
        ASSERT_TRUE(platform::readImage(dir.write("in.img", c.bytes), fromFile, &error, 3.0)) << c.name;
        // The file is read at scale 3 and the bytes at scale 2, so equal pixels also show that the
        // scale does not affect decoding.
        EXPECT_EQ(fromFile.mPixels, image.mPixels) << c.name;
        EXPECT_EQ(fromFile.mScale, 3.0) << c.name;
    }
}

TEST(Images, BrokenInputFailsWithAReasonAndAnEmptyImage)
{
    ImageFiles::PngLayout small;
    small.rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
    const std::string png = ImageFiles::makePng(small);
    std::vector<std::uint8_t> rgb(16 * 16 * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = std::uint8_t(i * 7);
    const std::string jpeg = ImageFiles::makeJpeg(16, 16, 3, rgb);
    std::string damagedPng = png;
    // The signature and header chunk fill bytes 0 to 32, so byte 40 is the last type letter of the
    // next chunk, which that chunk's checksum covers. XOR with a nonzero value is sure to change
    // it.
    damagedPng[40] = char(damagedPng[40] ^ 0x55);
    // Cut halfway through the scan data: the markers all read, the pixels run out.
    const size_t scanStart = jpeg.find("\xff\xda");
    // Inside scan data a 0xFF byte is followed by a stuffed zero or a restart marker, so this end
    // marker cannot match there.
    const size_t scanEnd = jpeg.rfind("\xff\xd9");
    ASSERT_LT(scanStart + 40, scanEnd) << "the scan data is too short to cut inside";
    const std::string jpegCutInScan = jpeg.substr(0, scanStart + (scanEnd - scanStart) / 2);
    const struct
    {
        const char* name;
        std::string bytes;
        // A part of the reason, when the case must fail for that reason and no later one.
        const char* reason = "";
    } cases[] = {
        {"empty", ""},
        {"unknown format", "GIF89a and some more bytes"},
        {"PNG signature only", png.substr(0, 8)},
        {"PNG truncated", png.substr(0, png.size() - 20)},
        {"PNG damaged", damagedPng},
        {"PNG wider than the limit", pngClaiming(20000, 1)},
        {"PNG of too many pixels", pngClaiming(16000, 16000), "too large"},
        {"JPEG start only", jpeg.substr(0, 3)},
        {"JPEG header only", jpeg.substr(0, jpeg.find("\xff\xda"))},
        {"JPEG truncated", jpeg.substr(0, jpeg.size() / 2)},
        {"JPEG cut inside its scan data", jpegCutInScan},
        {"JPEG claiming 60000 x 60000", jpegClaiming(60000, 60000), "too large"},
        {"JPEG of width 0", jpegClaiming(0, 8)},
    };
    for (const auto& c : cases) {
        // Starts with pixels, so the checks below prove that a failed decode clears the image
        // instead of leaving it alone.
        platform::Image image(4, 4);
        platform::Error error;
        // A file of a few hundred bytes never costs more than a small picture's memory, whatever it claims.
        LargestAllocation largest;
        EXPECT_FALSE(platform::decodeImage(bytesOf(c.bytes), image, &error)) << c.name;
        if (LargestAllocation::isWatching()) {
            // The bound is 1 MiB. The 16000 x 16000 claim would need 1,024,000,000 bytes at four a
            // pixel, so it must be refused before any pixel buffer is allocated.
            EXPECT_LT(largest.get(), size_t(1) << 20) << c.name;
        }
        EXPECT_TRUE(image.isEmpty()) << c.name;
        EXPECT_TRUE(image.mPixels.empty()) << c.name;
        EXPECT_FALSE(error.mReason.empty()) << c.name;
        EXPECT_NE(error.mReason.find(c.reason), std::string::npos) << c.name << ": " << error.mReason;
    }
    platform::Image image;
    platform::Error error;
    // A null pointer must be refused even when the length says there are bytes to read.
    EXPECT_FALSE(platform::decodeImage(nullptr, 10, image, &error));
    EXPECT_FALSE(platform::readImage("/nonexistent/image.png", image, &error));
    EXPECT_NE(error.mReason.find("/nonexistent/image.png"), std::string::npos) << error.mReason;
}

TEST(Images, PngEncodingRoundTripsAndRefusesNoPixels)
{
    platform::Image image(3, 2, 2.0);
    // Alpha bytes vary too: the first pixel is {0, 13, 26, 39}. An exact round trip therefore
    // requires colour to be stored without multiplying it by alpha, which would round it.
    for (size_t i = 0; i < image.mPixels.size(); ++i)
        image.mPixels[i] = std::uint8_t(i * 13);
    std::vector<std::uint8_t> bytes;
    platform::Error error;
    ASSERT_TRUE(platform::encodePng(image, bytes, &error)) << error.mReason;
    platform::Image decoded;
    ASSERT_TRUE(platform::decodeImage(bytes, decoded, &error, 2.0)) << error.mReason;
    EXPECT_EQ(decoded.mPixels, image.mPixels);
    EXPECT_EQ(decoded.mWidth, 3);

    platform::Image mismatched(2, 2);
    // A 2 x 2 image needs 16 bytes, so its size and its pixels now disagree.
    mismatched.mPixels.resize(3);
    for (const platform::Image& bad : {platform::Image(), mismatched}) {
        // Refilled for each bad image, so an empty vector afterwards shows that the failed call
        // cleared it.
        bytes = {1, 2, 3};
        EXPECT_FALSE(platform::encodePng(bad, bytes, &error));
        EXPECT_TRUE(bytes.empty());
    }
}

TEST(Images, SolidStretchedAndTintedKeepTheirScale)
{
    const platform::Image solid = platform::Image::solid({1.0, 0.5, 0.0, 0.25}, 3, 2, 3.0);
    ASSERT_EQ(solid.mWidth, 3);
    EXPECT_EQ(solid.mScale, 3.0);
    EXPECT_DOUBLE_EQ(solid.heightInPoints(), 2.0 / 3.0);
    // Channels round to nearest: 0.5 * 255 = 127.5 becomes 128, and 0.25 * 255 = 63.75 becomes 64.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_TRUE(near(solid.pixel(x, y), {255, 128, 0, 64}, 0));
    EXPECT_TRUE(platform::Image::solid({}, 0, 2).isEmpty());
    EXPECT_TRUE(platform::Image::solid({}, 20000, 1).isEmpty());

    // Opaque blue beside a transparent red: the stretched edge fades blue, never towards red.
    platform::Image source(2, 1, 1.0);
    // Only the nonzero bytes are set; the rest rely on a new image starting out as zeros. This
    // pixel is red with alpha 0.
    source.pixel(0, 0)[0] = 255;
    source.pixel(1, 0)[2] = 255;
    source.pixel(1, 0)[3] = 255;
    // 4 x 1.5 points at scale 2 make 8 x 3 pixels.
    const platform::Image wide = platform::stretched(source, 4.0, 1.5, 2.0);
    ASSERT_EQ(wide.mWidth, 8);
    ASSERT_EQ(wide.mHeight, 3);
    EXPECT_EQ(wide.mScale, 2.0);
    for (int x = 0; x < 8; ++x) {
        const std::uint8_t* p = wide.pixel(x, 1);
        // Colour has no visible effect at alpha 0, so only pixels that show are held to pure blue.
        if (p[3] > 0) {
            EXPECT_TRUE(near(p, {0, 0, 255}, 0)) << x;
        }
    }
    EXPECT_EQ(wide.pixel(0, 0)[3], 0);
    EXPECT_EQ(wide.pixel(7, 2)[3], 255);
    EXPECT_GT(wide.pixel(4, 0)[3], 0);
    EXPECT_LT(wide.pixel(4, 0)[3], 255);
    // A same-size stretch changes nothing.
    EXPECT_EQ(platform::stretched(wide, 4.0, 1.5, 2.0).mPixels, wide.mPixels);
    // Covers zero, less than one pixel, negative and far too large; each must give an empty image.
    for (double side : {0.0, 0.4, -3.0, 1e9})
        EXPECT_TRUE(platform::stretched(source, side, 1.0, 1.0).isEmpty()) << side;
    EXPECT_TRUE(platform::stretched(platform::Image(), 2.0, 2.0, 1.0).isEmpty());

    // Tinting takes the mask's alpha and the colour's colour.
    platform::Image mask(2, 1, 2.0);
    mask.mPixels = {10, 20, 30, 0, 40, 50, 60, 128};
    const platform::Image tint = platform::tinted(mask, {0.0, 1.0, 0.0, 0.5});
    EXPECT_EQ(tint.mScale, 2.0);
    // The second alpha is 128 * 0.5 = 64 under full green. The first pixel has alpha 0 and becomes
    // all zeros, dropping the green as well.
    EXPECT_EQ(tint.mPixels, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 255, 0, 64}));
}

TEST(Images, PremultipliedBitmapIsExactForOpaqueAndTransparentPixels)
{
    platform::Image image(256, 4, 2.0);
    // Each column is one byte value, so the rows cover every value as opaque colour, as hidden
    // colour, as the alpha over a fixed colour, and as colour equal to alpha.
    for (int x = 0; x < 256; ++x) {
        const std::uint8_t v = std::uint8_t(x);
        const std::uint8_t rows[4][4] = {
            {v, std::uint8_t(255 - v), v, 255}, {v, 7, 200, 0}, {200, 100, 50, v}, {v, v, v, v}};
        for (int y = 0; y < 4; ++y)
            std::copy(rows[y], rows[y] + 4, image.pixel(x, y));
    }
    const platform::PremultipliedBitmap bitmap = platform::PremultipliedBitmap::fromImage(image);
    EXPECT_EQ(bitmap.mScale, 2.0);
    const platform::Image back = bitmap.toImage();
    EXPECT_EQ(back.mScale, 2.0);
    for (int x = 0; x < 256; ++x) {
        EXPECT_TRUE(std::equal(image.pixel(x, 0), image.pixel(x, 0) + 4, bitmap.pixel(x, 0))) << x;
        EXPECT_TRUE(std::equal(image.pixel(x, 0), image.pixel(x, 0) + 4, back.pixel(x, 0))) << x;
        // Multiplying by alpha 0 loses the colour, so the way back gives zeros and not the
        // original bytes.
        EXPECT_TRUE(near(bitmap.pixel(x, 1), {0, 0, 0, 0}, 0)) << x;
        EXPECT_TRUE(near(back.pixel(x, 1), {0, 0, 0, 0}, 0)) << x;
        const std::uint8_t* p = bitmap.pixel(x, 2);
        // Adding 127 before dividing rounds to nearest: for x = 128, (200 * 128 + 127) / 255 is
        // 100, from an exact 100.39.
        EXPECT_TRUE(near(p, {(200 * x + 127) / 255, (100 * x + 127) / 255, (50 * x + 127) / 255, x}, 0)) << x;
        // A premultiplied channel may not exceed its alpha; with both at 128 the product is 64.
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(bitmap.pixel(x, 3)[c], bitmap.pixel(x, 3)[3]) << x;
    }
    // A recolouring that leaves a channel above its alpha saturates instead of wrapping.
    platform::PremultipliedBitmap over = bitmap;
    std::copy_n(std::vector<std::uint8_t>{250, 10, 0, 100}.begin(), 4, over.pixel(0, 0));
    // Dividing by alpha gives 250 * 255 / 100 = 637.5, held at 255, and 10 * 255 / 100 = 25.5,
    // rounded to 26.
    EXPECT_TRUE(near(over.toImage().pixel(0, 0), {255, 26, 0, 100}, 0));
}
