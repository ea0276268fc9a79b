/*
 * Converts between Image bitmaps and PNG files through libpng. Writing and reading each open the
 * file, create the libpng structures, run the calls that may fail in small helpers, then destroy
 * the structures and report. libpng leaves a helper by longjmp on an error, so strings, vectors
 * and file handles belong to the outer functions, whose frames are never jumped over. The error
 * text travels through a string that the outer function registers with libpng.
 */
#include "platform/Image.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

namespace platform {

namespace {

constexpr std::uint32_t scMaxSide = 16384;

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen() never reaches
// fclose().
struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool fail(Error* error, int code, const std::string& reason)
{
    if (error)
        *error = Error{"PNG", code, reason};
    return false;
}

// libpng reports errors by longjmp; its message is kept for the caller.
void onError(png_structp png, png_const_charp message)
{
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text)
        *text = message ? message : "";
    // libpng requires its error handler not to return. The jump lands in the setjmp of the helper
    // that is running, which then returns false.
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which prints warnings to stderr.
void onWarning(png_structp, png_const_charp) {}

} // namespace

// Negative sides become 0, so Image(-5, 10) holds no pixels. The buffer size reads mWidth and
// mHeight, which works because they are declared before mPixels; a 3 x 2 image gets 24 bytes. The
// cast comes first so that the product is not computed in int.
Image::Image(int width, int height)
    : mWidth(width > 0 ? width : 0), mHeight(height > 0 ? height : 0),
      mPixels(static_cast<size_t>(mWidth) * mHeight * 4, 0)
{}

namespace {

// The libpng calls, in frames that hold no C++ object, since an error leaves them by longjmp.
bool writeImage(png_structp png, png_infop info, std::FILE* file, const Image& image)
{
    // Each helper sets its own jump target, because a target is valid only while the function that
    // called setjmp has not returned.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.mWidth), static_cast<png_uint_32>(image.mHeight), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.mHeight; ++y)
        png_write_row(png, image.pixel(0, y));
    png_write_end(png, nullptr);
    return true;
}

bool readHeader(png_structp png, png_infop info, std::FILE* file, png_uint_32* width, png_uint_32* height)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    // readPng has already consumed the 8 signature bytes, so libpng must not expect them again.
    png_set_sig_bytes(png, 8);
    // A larger picture makes png_read_info raise an error, before any pixel memory is allocated.
    png_set_user_limits(png, scMaxSide, scMaxSide);
    png_read_info(png, info);
    // The requests from here on bring every colour type to RGBA with 8 bits: palettes, low depths
    // and transparency chunks are expanded, 16-bit samples lose their low byte, grey is tripled
    // and a missing alpha becomes 0xff. A 16-bit grey sample 0x8040 without alpha ends as 80 80 80
    // ff.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    // The rows are later read into a buffer of 4 bytes per pixel, so a width of 100 must give
    // exactly 400; longer rows would be written past their place.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(*width) * 4)
        png_error(png, "unexpected row layout");
    return true;
}

bool readRows(png_structp png, png_infop info, png_bytep* rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    // Reads the chunks after the pixels too, so an error there also fails the load.
    png_read_end(png, info);
    return true;
}

} // namespace

bool writePng(const Image& image, const std::string& path, Error* error)
{
    // The fields are public and may disagree; writeImage takes 4 x width bytes per row from the
    // buffer and would read past a shorter one.
    if (image.isEmpty() || image.mPixels.size() != static_cast<size_t>(image.mWidth) * image.mHeight * 4)
        return fail(error, 1, "no pixels to write to " + path);
    File file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return fail(error, errno, path + ": " + std::strerror(errno));
    std::string message;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return fail(error, 2, "out of memory writing " + path);
    }
    const bool written = writeImage(png, info, file.get(), image);
    png_destroy_write_struct(&png, &info);
    // Pushes out what stdio still buffers, so that a full disk shows up here and not unnoticed at
    // closing.
    const bool flushed = written && std::fflush(file.get()) == 0 && !std::ferror(file.get());
    // Taken before closing and removing the file, which may change errno.
    const int code = errno;
    file.reset();
    if (flushed)
        return true;
    std::remove(path.c_str());
    // With the PNG complete, the failure was in flushing and errno explains it; otherwise libpng's
    // message does.
    return fail(error, written ? code : 3, path + ": " + (written ? std::strerror(code) : message));
}

bool readPng(const std::string& path, Image& image, Error* error)
{
    image = Image();
    File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return fail(error, errno, path + ": " + std::strerror(errno));
    png_byte signature[8] = {};
    if (std::fread(signature, 1, sizeof signature, file.get()) != sizeof signature ||
        png_sig_cmp(signature, 0, sizeof signature) != 0)
        return fail(error, 4, path + ": not a PNG file");
    std::string message;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return fail(error, 2, "out of memory reading " + path);
    }
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool read = readHeader(png, info, file.get(), &width, &height);
    if (read) {
        image = Image(static_cast<int>(width), static_cast<int>(height));
        // The row pointers lead straight into the image's buffer. The vector lives here and not in
        // readRows, where an error jump would skip its destructor.
        std::vector<png_bytep> rows(height);
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = image.pixel(0, static_cast<int>(y));
        read = readRows(png, info, rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (read)
        return true;
    // Drops rows decoded before the error, so the caller never gets half a picture.
    image = Image();
    return fail(error, 3, path + ": " + message);
}

} // namespace platform
