/*
 * Decodes PNG and JPEG data into RGBA images, writes images as PNG, and makes new images by
 * filling, resampling or tinting. The reading functions meet in decodeBytes, which picks the
 * decoder by the leading bytes and leaves the image empty on failure. Both libraries report errors
 * by longjmp, so their calls sit in small functions that set a jump point first, while the vectors
 * and strings live in the callers. Image sizes are checked from the header, before the pixels are
 * allocated.
 */
#include "platform/drawing/Image.h"

#include "platform/drawing/Color.h"

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

namespace platform {

namespace {

constexpr std::uint32_t scMaxSide = scMaxImageSide;
// A cap on width x height (128 MB of RGBA), so a small file cannot claim a huge allocation.
constexpr std::uint64_t scMaxPixels = std::uint64_t(1) << 25;

// Zero, negative, infinite and NaN scales all become 1, so later code can multiply by the scale
// without checking it.
double validScale(double scale)
{
    return std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
}

// A unique_ptr does not call its deleter on null, so a failed fopen never reaches fclose.
struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// File failures carry an errno value. The other codes are 1 for no pixels, 2 for out of memory, 3
// for a failed decode or encode and 4 for a file without the PNG signature.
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
    // libpng requires that an error handler does not return. The jump lands at the setjmp of
    // whichever function below is making the calls.
    png_longjmp(png, 1);
}

// Warnings are dropped and the operation goes on; only errors make it fail.
void onWarning(png_structp, png_const_charp) {}

} // namespace

// Negative sides count as 0, and the pixels start as transparent black. The cast comes first so
// that the product is computed in size_t and not in int.
Image::Image(int width, int height, double scale)
    : mWidth(width > 0 ? width : 0), mHeight(height > 0 ? height : 0),
      mPixels(static_cast<size_t>(mWidth) * mHeight * 4, 0), mScale(validScale(scale))
{}

namespace {

// The pixel vector and the sides can be changed separately, so their agreement is checked before
// rows are reached through raw pointers.
bool hasValidPixels(const Image& image)
{
    return !image.isEmpty() && image.mPixels.size() == static_cast<size_t>(image.mWidth) * image.mHeight * 4;
}

// The libpng and libjpeg calls, in frames that hold no C++ object with a destructor, since an error leaves
// them by longjmp. The caller has set up the input or output before.
bool writeImage(png_structp png, png_infop info, const Image& image)
{
    // An error in the calls below makes setjmp return a second time, now with a nonzero value.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.mWidth), static_cast<png_uint_32>(image.mHeight), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.mHeight; ++y)
        png_write_row(png, image.pixel(0, y));
    png_write_end(png, nullptr);
    return true;
}

bool readHeader(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    // The caller has already checked and skipped the eight signature bytes, so libpng must not
    // expect them.
    png_set_sig_bytes(png, 8);
    png_set_user_limits(png, scMaxSide, scMaxSide);
    png_read_info(png, info);
    // The limit on each side alone would still allow a huge area. png_error does not return: it
    // goes through onError to the setjmp above, so an oversized image fails in the same way as
    // damaged data.
    if (std::uint64_t(png_get_image_width(png, info)) * png_get_image_height(png, info) > scMaxPixels)
        png_error(png, "image too large");
    // These settings bring each PNG form to 8-bit RGBA: palettes and low bit depths are expanded,
    // 16-bit samples are cut to 8, grey becomes RGB, and images without alpha become opaque. They
    // must come before png_read_update_info, which works out the resulting row size.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    // Rows are decoded straight into the image, so a longer row would run into the next one or
    // past the end.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(*width) * 4)
        png_error(png, "unexpected row layout");
    return true;
}

// Separate from readHeader because the pixels are allocated between the two. It needs its own
// setjmp, since a jump point is no longer valid once the function that set it has returned.
bool readRows(png_structp png, png_infop info, png_bytep* rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    // Reads the chunks after the pixels too, so a file cut off behind its image data fails as
    // well.
    png_read_end(png, info);
    return true;
}

// Bytes in memory, read past the signature; running out is an error, not a short read.
struct MemoryInput
{
    const std::uint8_t* mData;
    size_t mSize;
    size_t mOffset;
};

void readFromMemory(png_structp png, png_bytep out, size_t length)
{
    auto* input = static_cast<MemoryInput*>(png_get_io_ptr(png));
    // The offset starts at 8 in data of at least 8 bytes and never passes the size, so this
    // subtraction cannot wrap; adding length to the offset could.
    if (length > input->mSize - input->mOffset)
        png_error(png, "truncated data");
    std::memcpy(out, input->mData + input->mOffset, length);
    input->mOffset += length;
}

void writeToMemory(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The vector has nothing to flush, but given a null function libpng would use its own, which takes
// the output pointer for a FILE.
void flushMemory(png_structp) {}

// PNG bytes (signature included) into image; false with the reason in `message`.
bool decodePng(const std::uint8_t* data, size_t size, Image& image, std::string& message)
{
    std::string libraryMessage;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &libraryMessage, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A failed read struct also leaves info null, so this one test covers both, and the destroy
    // call accepts a null struct.
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        message = "out of memory";
        return false;
    }
    MemoryInput input{data, size, 8};
    png_set_read_fn(png, &input, readFromMemory);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool read = readHeader(png, info, &width, &height);
    if (read) {
        // The old scale is read before the assignment replaces the image, which carries the
        // caller's scale over.
        image = Image(static_cast<int>(width), static_cast<int>(height), image.mScale);
        // An interlaced PNG is filled in over several passes, so libpng needs the addresses of all
        // rows at once.
        std::vector<png_bytep> rows(height);
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = image.pixel(0, static_cast<int>(y));
        read = readRows(png, info, rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!read)
        message = libraryMessage.empty() ? "damaged PNG data" : libraryMessage;
    return read;
}

// libjpeg knows only the manager, and onJpegError casts its address back to the whole struct, so
// mManager must stay the first member.
struct JpegErrors
{
    jpeg_error_mgr mManager;
    std::jmp_buf mJump;
    char mMessage[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default handler, which ends the process. The text is formatted before the
// jump, while the error's details are at hand.
void onJpegError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    errors->mManager.format_message(info, errors->mMessage);
    std::longjmp(errors->mJump, 1);
}

// Warnings that mean missing or corrupt scan data would leave a grey-filled picture that reads as success;
// they fail the decode instead. Milder warnings (stray bytes between markers) and trace messages do not.
void onJpegMessage(j_common_ptr info, int level)
{
    const int code = info->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC))
        onJpegError(info);
}

bool readJpegHeader(jpeg_decompress_struct* info, JpegErrors* errors, const std::uint8_t* data, size_t size)
{
    if (setjmp(errors->mJump))
        return false;
    jpeg_mem_src(info, data, static_cast<unsigned long>(size));
    jpeg_read_header(info, TRUE);
    // Checked before jpeg_start_decompress, which allocates working memory according to the size.
    // No jump happens here, so the message is written directly.
    if (info->image_width > scMaxSide || info->image_height > scMaxSide ||
        std::uint64_t(info->image_width) * info->image_height > scMaxPixels) {
        std::snprintf(errors->mMessage, sizeof errors->mMessage, "image too large");
        return false;
    }
    // libjpeg does not convert CMYK or YCCK to RGB, so those are requested as CMYK and decodeJpeg
    // finishes the conversion. The others arrive as RGBA with alpha already 255.
    const bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
    info->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(info);
    return true;
}

bool readJpegRows(jpeg_decompress_struct* info, JpegErrors* errors, std::uint8_t* pixels, size_t rowBytes)
{
    if (setjmp(errors->mJump))
        return false;
    // The library advances output_scanline itself, so it serves both as the loop counter and as
    // the index of the row to fill.
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = pixels + info->output_scanline * rowBytes;
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
    return true;
}

bool decodeJpeg(const std::uint8_t* data, size_t size, Image& image, std::string& message)
{
    jpeg_decompress_struct info;
    JpegErrors errors;
    errors.mMessage[0] = '\0';
    // jpeg_std_error fills in every handler, so the two replacements have to come after it.
    info.err = jpeg_std_error(&errors.mManager);
    errors.mManager.error_exit = onJpegError;
    errors.mManager.emit_message = onJpegMessage;
    jpeg_create_decompress(&info);
    bool read = readJpegHeader(&info, &errors, data, size);
    if (read) {
        image = Image(static_cast<int>(info.output_width), static_cast<int>(info.output_height), image.mScale);
        // Both output forms have four bytes per pixel.
        read =
            info.output_components == 4 && readJpegRows(&info, &errors, image.mPixels.data(), image.mWidth * 4u);
        if (read && info.out_color_space == JCS_CMYK) {
            // Stored inverted by the common writers: 255 is no ink.
            for (size_t i = 0; i < image.mPixels.size(); i += 4) {
                // Each colour is scaled by the black value and rounded: 200 with k 128 gives
                // (25600 + 127) / 255 = 100. The black value shares its byte with alpha, so it is
                // used before that byte becomes 255.
                std::uint8_t* p = &image.mPixels[i];
                const int k = p[3];
                p[0] = static_cast<std::uint8_t>((p[0] * k + 127) / 255);
                p[1] = static_cast<std::uint8_t>((p[1] * k + 127) / 255);
                p[2] = static_cast<std::uint8_t>((p[2] * k + 127) / 255);
                p[3] = 255;
            }
        }
    }
    jpeg_destroy_decompress(&info);
    if (!read)
        message = errors.mMessage[0] ? errors.mMessage : "damaged JPEG data";
    return read;
}

bool decodeBytes(const std::uint8_t* data, size_t size, Image& image, std::string& message, double scale)
{
    image = Image();
    // Set before decoding, because both decoders copy the scale from this image into the one they
    // allocate.
    image.mScale = validScale(scale);
    // Only the leading bytes choose the decoder, not a file name: eight for a PNG, or the JPEG
    // start marker followed by the first byte of the next marker. Data too short for either ends
    // in the last message.
    bool decoded = false;
    if (!data || size == 0)
        message = "no image data";
    else if (size >= 8 && png_sig_cmp(data, 0, 8) == 0)
        decoded = decodePng(data, size, image, message);
    else if (size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff)
        decoded = decodeJpeg(data, size, image, message);
    else
        message = "not a PNG or JPEG image";
    // A decode that fails halfway has already allocated and partly filled the image, so it is
    // emptied again.
    if (!decoded)
        image = Image();
    return decoded;
}

bool readFile(const std::string& path, std::vector<std::uint8_t>& bytes, Error* error)
{
    // Opening a stream is not guaranteed to set errno. Clearing it keeps an older error from being
    // reported, and ENOENT stands in when it stays 0.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        const int code = errno ? errno : ENOENT;
        return fail(error, code, path + ": " + std::strerror(code));
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
        return fail(error, EIO, path + ": read error");
    return true;
}

} // namespace

bool writePng(const Image& image, const std::string& path, Error* error)
{
    if (!hasValidPixels(image))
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
    png_init_io(png, file.get());
    const bool written = writeImage(png, info, image);
    png_destroy_write_struct(&png, &info);
    // Written bytes may still sit in the stdio buffer, so a full disk may show only at the flush.
    const bool flushed = written && std::fflush(file.get()) == 0 && !std::ferror(file.get());
    // Kept now, because closing and removing the file can change errno.
    const int code = errno;
    file.reset();
    if (flushed)
        return true;
    // No partial file is left behind on failure; earlier contents of the path were already lost
    // when it was opened for writing.
    std::remove(path.c_str());
    return fail(error, written ? code : 3, path + ": " + (written ? std::strerror(code) : message));
}

bool encodePng(const Image& image, std::vector<std::uint8_t>& bytes, Error* error)
{
    // writeToMemory appends, so bytes left from before would end up in front of the PNG.
    bytes.clear();
    if (!hasValidPixels(image))
        return fail(error, 1, "no pixels to encode");
    std::string message;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return fail(error, 2, "out of memory encoding a PNG");
    }
    png_set_write_fn(png, &bytes, writeToMemory, flushMemory);
    const bool written = writeImage(png, info, image);
    png_destroy_write_struct(&png, &info);
    if (written)
        return true;
    bytes.clear();
    return fail(error, 3, message);
}

bool readPng(const std::string& path, Image& image, Error* error)
{
    image = Image();
    std::vector<std::uint8_t> bytes;
    if (!readFile(path, bytes, error))
        return false;
    // Checked here because decodeBytes would accept a JPEG as well.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
        return fail(error, 4, path + ": not a PNG file");
    std::string message;
    if (decodeBytes(bytes.data(), bytes.size(), image, message, 1.0))
        return true;
    return fail(error, 3, path + ": " + message);
}

bool decodeImage(const std::uint8_t* data, size_t size, Image& image, Error* error, double scale)
{
    std::string message;
    if (decodeBytes(data, size, image, message, scale))
        return true;
    return fail(error, 3, message);
}

// An empty vector passes size 0, which decodeBytes reports as no image data before looking at the
// pointer's contents.
bool decodeImage(const std::vector<std::uint8_t>& bytes, Image& image, Error* error, double scale)
{
    return decodeImage(bytes.data(), bytes.size(), image, error, scale);
}

bool readImage(const std::string& path, Image& image, Error* error, double scale)
{
    image = Image();
    std::vector<std::uint8_t> bytes;
    if (!readFile(path, bytes, error))
        return false;
    std::string message;
    if (decodeBytes(bytes.data(), bytes.size(), image, message, scale))
        return true;
    return fail(error, 3, path + ": " + message);
}

namespace {

std::uint8_t channel(double component)
{
    // The negated test also catches NaN, which would otherwise reach lround. Within the range
    // values are rounded, so 0.5 gives 127.5 and then 128.
    if (!(component > 0.0))
        return 0;
    return component >= 1.0 ? 255 : static_cast<std::uint8_t>(std::lround(component * 255.0));
}

bool validSide(int side)
{
    return side > 0 && side <= scMaxImageSide;
}

} // namespace

Image Image::solid(const Color& color, int width, int height, double scale)
{
    // The sides are checked first, so a negative one never reaches the unsigned product.
    if (!validSide(width) || !validSide(height) || std::uint64_t(width) * height > scMaxPixels)
        return Image();
    Image image(width, height, scale);
    const std::uint8_t rgba[4] = {channel(color.red), channel(color.green), channel(color.blue),
                                  channel(color.alpha)};
    for (size_t i = 0; i < image.mPixels.size(); i += 4)
        std::memcpy(&image.mPixels[i], rgba, 4);
    return image;
}

// Resamples by mixing the four source pixels around each output pixel's centre. Width and height
// are in points, and a fraction of a pixel is cut off: 33.4 points at scale 2 give 66.8 and so 66
// pixels.
Image stretched(const Image& image, double width, double height, double scale)
{
    scale = validScale(scale);
    const double pixelWidth = width * scale;
    const double pixelHeight = height * scale;
    // The negated comparisons reject NaN, and the upper limits must hold before the casts below,
    // since converting a double that does not fit an int is undefined.
    if (!hasValidPixels(image) || !(pixelWidth >= 1.0) || !(pixelHeight >= 1.0) || pixelWidth > scMaxImageSide ||
        pixelHeight > scMaxImageSide)
        return Image();
    const int outWidth = static_cast<int>(pixelWidth);
    const int outHeight = static_cast<int>(pixelHeight);
    if (std::uint64_t(outWidth) * outHeight > scMaxPixels)
        return Image();
    Image out(outWidth, outHeight, scale);
    // Pixel centres map onto pixel centres; samples outside the source clamp to its edge.
    const double xRatio = double(image.mWidth) / outWidth;
    const double yRatio = double(image.mHeight) / outHeight;
    // Colours are weighted by alpha so that the hidden colour of transparent pixels does not bleed
    // into the edges. The products stay up to 255 times too large until the mixed alpha divides
    // them again.
    auto premultipliedAt = [&image](int x, int y, double* rgba) {
        const std::uint8_t* p =
            image.pixel(std::clamp(x, 0, image.mWidth - 1), std::clamp(y, 0, image.mHeight - 1));
        const double alpha = p[3];
        rgba[0] = p[0] * alpha;
        rgba[1] = p[1] * alpha;
        rgba[2] = p[2] * alpha;
        rgba[3] = alpha;
    };
    for (int y = 0; y < outHeight; ++y) {
        // Doubling 2 rows to 4 gives a ratio of 0.5: row 0 maps to -0.25, so y0 is -1 and both
        // rows clamp to row 0, while row 1 maps to 0.25, three parts row 0 to one part row 1. A
        // plain cast would turn -0.25 into 0, hence the floor.
        const double sy = (y + 0.5) * yRatio - 0.5;
        const int y0 = static_cast<int>(std::floor(sy));
        const double fy = sy - y0;
        for (int x = 0; x < outWidth; ++x) {
            const double sx = (x + 0.5) * xRatio - 0.5;
            const int x0 = static_cast<int>(std::floor(sx));
            const double fx = sx - x0;
            double corners[4][4];
            premultipliedAt(x0, y0, corners[0]);
            premultipliedAt(x0 + 1, y0, corners[1]);
            premultipliedAt(x0, y0 + 1, corners[2]);
            premultipliedAt(x0 + 1, y0 + 1, corners[3]);
            double mixed[4];
            for (int c = 0; c < 4; ++c)
                mixed[c] = (corners[0][c] * (1 - fx) + corners[1][c] * fx) * (1 - fy) +
                           (corners[2][c] * (1 - fx) + corners[3][c] * fx) * fy;
            std::uint8_t* p = out.pixel(x, y);
            // Opaque red mixed equally with a transparent pixel gives 32512.5 / 127.5 = 255, still
            // full red, with alpha 128. Where alpha is 0 there is nothing to divide by, and the
            // colour becomes 0.
            const double alpha = mixed[3];
            for (int c = 0; c < 3; ++c)
                p[c] = alpha > 0.0 ? static_cast<std::uint8_t>(std::clamp(std::lround(mixed[c] / alpha), 0L, 255L))
                                   : 0;
            p[3] = static_cast<std::uint8_t>(std::clamp(std::lround(alpha), 0L, 255L));
        }
    }
    return out;
}

// Uses the image only as a mask: its own colours are dropped, and its alpha is multiplied by the
// alpha of the new colour.
Image tinted(const Image& image, const Color& color)
{
    if (!hasValidPixels(image))
        return Image();
    Image out(image.mWidth, image.mHeight, image.mScale);
    const std::uint8_t rgb[3] = {channel(color.red), channel(color.green), channel(color.blue)};
    const int alpha = channel(color.alpha);
    for (size_t i = 0; i < out.mPixels.size(); i += 4) {
        const int coverage = (image.mPixels[i + 3] * alpha + 127) / 255;
        // Skipped pixels stay transparent black, as the constructor left them.
        if (coverage == 0)
            continue;
        std::memcpy(&out.mPixels[i], rgb, 3);
        out.mPixels[i + 3] = static_cast<std::uint8_t>(coverage);
    }
    return out;
}

} // namespace platform
