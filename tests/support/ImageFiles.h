#pragma once

// PNG and JPEG files made in memory with the libraries themselves, so that the readers are checked against
// the reference encoders rather than against files written by our own code.

#include "buffers/QxDataBuffer.h"
#include "foundation/QxRefPtr.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace ImageFiles {

struct PngLayout
{
    int width = 2;
    int height = 2;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    // Rows top to bottom, samples packed as libpng expects them (16-bit samples big-endian).
    std::vector<std::vector<uint8_t>> rows;
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha;
    bool interlaced = false;
};

inline void pngAppend(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

inline void pngFlush(png_structp) {}

// The PNG that `write` describes between the encoder's set-up and its end (header, palette, rows).
inline std::string encodePng(const std::function<void(png_structp, png_infop)>& write)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("PNG encoding failed");
    }
    png_set_write_fn(png, &out, &pngAppend, &pngFlush);
    write(png, info);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

inline std::string makePng(const PngLayout& layout)
{
    return encodePng([&](png_structp png, png_infop info) {
        png_set_IHDR(png, info, png_uint_32(layout.width), png_uint_32(layout.height), layout.bitDepth,
                     layout.colorType, layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (!layout.palette.empty())
            png_set_PLTE(png, info, layout.palette.data(), int(layout.palette.size()));
        if (!layout.paletteAlpha.empty())
            png_set_tRNS(png, info, layout.paletteAlpha.data(), int(layout.paletteAlpha.size()), nullptr);
        png_write_info(png, info);
        std::vector<png_bytep> rows;
        for (const auto& row : layout.rows)
            rows.push_back(const_cast<png_bytep>(row.data()));
        png_write_image(png, rows.data());
    });
}

// A PNG of `width` x `height` transparent black RGBA pixels, written a row at a time: a picture of hundreds of
// megabytes costs the test one row of memory and its file a few hundred kilobytes (a decompression bomb).
inline std::string makeZeroPng(int width, int height)
{
    return encodePng([&](png_structp png, png_infop info) {
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_filter(png, 0, PNG_FILTER_NONE);
        png_write_info(png, info);
        const std::vector<uint8_t> row(size_t(width) * 4, 0);
        for (int y = 0; y < height; ++y)
            png_write_row(png, row.data());
    });
}

// Top to bottom, `components` (1 or 3) bytes per pixel; baseline unless `progressive`.
inline std::string makeJpeg(int width, int height, int components, const std::vector<uint8_t>& pixels,
                            bool progressive = false)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    // No chroma subsampling: colour edges on block boundaries stay sharp enough to compare.
    info.comp_info[0].h_samp_factor = 1;
    info.comp_info[0].v_samp_factor = 1;
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + size_t(info.next_scanline) * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

// A buffer holding its own copy of the bytes.
inline QxRefPtr<QxDataBuffer> bufferOf(const std::string& bytes)
{
    QxRefPtr<QxDataBuffer> buffer(new QxDataBuffer());
    buffer->copyData(bytes.data(), unsigned(bytes.size()));
    return buffer;
}

// A 3 x 2 RGB PNG of one grey.
inline std::string smallPng()
{
    PngLayout layout;
    layout.width = 3;
    layout.height = 2;
    layout.colorType = PNG_COLOR_TYPE_RGB;
    layout.rows.assign(2, std::vector<uint8_t>(9, 0x40));
    return makePng(layout);
}

} // namespace ImageFiles
