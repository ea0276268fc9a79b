/*
 * Writes and reads PNG files through the platform's image functions and compares pixels byte for
 * byte. One test sends an image out and back, one decodes generated files of several colour
 * layouts, and one feeds the reader absent or broken input. Each test works in its own temporary
 * folder, and failures are judged by the returned flag, the error's reason and the state of the
 * output image.
 */
#include "support/ImageFiles.h"
#include "support/TempDir.h"

#include "platform/drawing/Image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// A path that cannot be opened gives an empty string, just as an empty file does, because nothing
// is streamed from the closed buffer.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace

TEST(PngFiles, WhatIsWrittenReadsBackPixelForPixel)
{
    TempDir dir;
    platform::Image image(3, 2);
    // Six RGBA pixels make 24 bytes, and the last is 23 * 11 = 253, so no value wraps or repeats
    // and a swapped channel or row would show.
    for (size_t i = 0; i < image.mPixels.size(); ++i)
        image.mPixels[i] = static_cast<std::uint8_t>(i * 11);
    platform::Error error;
    ASSERT_TRUE(platform::writePng(image, dir.file("out.png"), &error)) << error.mReason;
    platform::Image read;
    ASSERT_TRUE(platform::readPng(dir.file("out.png"), read, &error)) << error.mReason;
    EXPECT_EQ(read.mWidth, 3);
    EXPECT_EQ(read.mHeight, 2);
    EXPECT_EQ(read.mPixels, image.mPixels);

    // Nothing is written for an empty image or into a folder that does not exist.
    EXPECT_FALSE(platform::writePng(platform::Image(), dir.file("empty.png"), &error));
    EXPECT_FALSE(std::filesystem::exists(dir.file("empty.png")));
    EXPECT_FALSE(platform::writePng(image, dir.file("missing/out.png"), &error));
    EXPECT_NE(error.mReason.find("missing/out.png"), std::string::npos) << error.mReason;
}

TEST(PngFiles, EveryColourTypeReadsAsEightBitRgba)
{
    using ImageFiles::PngLayout;
    struct Case
    {
        const char* name;
        PngLayout layout;
        std::vector<std::uint8_t> expected;
    };
    PngLayout grey;
    grey.width = 2;
    grey.height = 1;
    grey.colorType = PNG_COLOR_TYPE_GRAY;
    grey.rows = {{10, 200}};
    PngLayout greyAlpha = grey;
    greyAlpha.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    greyAlpha.rows = {{10, 20, 200, 210}};
    PngLayout deep;
    deep.width = 1;
    deep.height = 2;
    deep.colorType = PNG_COLOR_TYPE_RGB;
    // Each sample takes two bytes, and the expected value equals the high one: 0x8000 reads as
    // 128, 0x1234 as 0x12.
    deep.bitDepth = 16;
    // Top row first: big-endian 16-bit samples.
    deep.rows = {{0xff, 0xff, 0x80, 0x00, 0x00, 0x00}, {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc}};
    PngLayout palette;
    palette.width = 2;
    palette.height = 1;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{1, 2, 3}, {4, 5, 6}};
    // Covers entry 0 only; entry 1 has no alpha of its own and must read as 255.
    palette.paletteAlpha = {7};
    // Indices, not colours: entry 1 comes first, so the expected pixels start with 4, 5, 6.
    palette.rows = {{1, 0}};
    const Case cases[] = {
        {"grey", grey, {10, 10, 10, 255, 200, 200, 200, 255}},
        {"grey and alpha", greyAlpha, {10, 10, 10, 20, 200, 200, 200, 210}},
        {"16-bit RGB", deep, {255, 128, 0, 255, 0x12, 0x56, 0x9a, 255}},
        {"palette with transparency", palette, {4, 5, 6, 255, 1, 2, 3, 7}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.write("in.png", ImageFiles::makePng(c.layout));
        platform::Image read;
        platform::Error error;
        ASSERT_TRUE(platform::readPng(path, read, &error)) << c.name << ": " << error.mReason;
        EXPECT_EQ(read.mPixels, c.expected) << c.name;
    }
}

TEST(PngFiles, MissingDamagedOrHugeFilesAreReportedWithAnEmptyImage)
{
    TempDir dir;
    ImageFiles::PngLayout small;
    small.rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
    const std::string whole = ImageFiles::makePng(small);
    ImageFiles::PngLayout wide;
    wide.width = 20000;
    wide.height = 1;
    wide.colorType = PNG_COLOR_TYPE_GRAY;
    wide.rows = {std::vector<std::uint8_t>(20000, 0)};
    struct Case
    {
        const char* name;
        std::string bytes; // empty: no file
        // Text the error must contain; an empty one matches any message, leaving just the path
        // check.
        const char* reason;
    };
    // Cutting 20 bytes removes the 12-byte end chunk and the last 8 bytes of the chunk before it.
    const Case cases[] = {
        {"missing", "", "No such file"},
        {"not a PNG", "GIF89a and some more bytes", "not a PNG file"},
        {"truncated", whole.substr(0, whole.size() - 20), ""},
        {"signature only", whole.substr(0, 8), ""},
        {"wider than 16384", ImageFiles::makePng(wide), ""},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(std::string(c.name) + ".png");
        if (!c.bytes.empty())
            dir.write(std::string(c.name) + ".png", c.bytes);
        // Starts with pixels, so the checks below prove that a failed read clears the image.
        platform::Image read(4, 4);
        platform::Error error;
        EXPECT_FALSE(platform::readPng(path, read, &error)) << c.name;
        EXPECT_TRUE(read.isEmpty()) << c.name;
        EXPECT_TRUE(read.mPixels.empty()) << c.name;
        EXPECT_NE(error.mReason.find(path), std::string::npos) << c.name << ": " << error.mReason;
        EXPECT_NE(error.mReason.find(c.reason), std::string::npos) << c.name << ": " << error.mReason;
    }
    EXPECT_EQ(fileBytes(dir.file("missing.png")), "");
}
