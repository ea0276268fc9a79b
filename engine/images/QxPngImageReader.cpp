#include "images/QxPngImageReader.h"

#include "buffers/QxDataBuffer.h"
#include "images/QxImage.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

#include <png.h>

namespace {

// The most deflate data inflates to, per compressed byte (a 258-byte match in two bits).
constexpr uint64_t kDeflateMaxRatio = 1032;

// libpng's error handler must not return: it leaves the library by a long jump (png_jmpbuf) back into
// the decoding phase that was running. The phases below keep only trivially destructible locals, so that
// the jump skips no destructor.
struct Decoder
{
    png_structp mPng = nullptr;
    png_infop mInfo = nullptr;
    const unsigned char* mBytes = nullptr;
    size_t mSize = 0;
    size_t mPosition = 0;
    png_uint_32 mWidth = 0;
    png_uint_32 mHeight = 0;
};

void errorHandler(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void warningHandler(png_structp, png_const_charp) {}

// A request past the end of the buffer is an error: the file is truncated.
void readBytes(png_structp png, png_bytep target, size_t length)
{
    auto* decoder = static_cast<Decoder*>(png_get_io_ptr(png));
    if (length > decoder->mSize - decoder->mPosition)
        png_error(png, "read past the end of the buffer");
    std::memcpy(target, decoder->mBytes + decoder->mPosition, length);
    decoder->mPosition += length;
}

// The bytes of the file's image data chunks that are present: the compressed pixels.
uint64_t imageDataBytes(const unsigned char* bytes, size_t size)
{
    uint64_t total = 0;
    // After the signature, chunks: length (4 bytes, big-endian), type (4), data, CRC (4).
    uint64_t at = 8;
    while (at + 8 <= size) {
        const uint64_t length = uint64_t(bytes[at]) << 24 | uint64_t(bytes[at + 1]) << 16 |
                                uint64_t(bytes[at + 2]) << 8 | uint64_t(bytes[at + 3]);
        if (std::memcmp(bytes + at + 4, "IDAT", 4) == 0)
            total += std::min<uint64_t>(length, size - (at + 8));
        at += 12 + length;
    }
    return total;
}

// The reading structures over the buffer; false (nothing to release) when the buffer cannot be a PNG file or
// libpng could not make them.
bool create(Decoder& decoder, const QxDataBuffer* buffer)
{
    if (!buffer || !buffer->getData() || buffer->getSize() <= 8)
        return false;
    decoder.mBytes = buffer->getData();
    decoder.mSize = buffer->getSize();
    decoder.mPng = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &errorHandler, &warningHandler);
    if (!decoder.mPng)
        return false;
    decoder.mInfo = png_create_info_struct(decoder.mPng);
    if (!decoder.mInfo) {
        png_destroy_read_struct(&decoder.mPng, nullptr, nullptr);
        return false;
    }
    png_set_read_fn(decoder.mPng, &decoder, &readBytes);
    return true;
}

// The chunks before the image data, as the decoding reads them, and the picture's width and height. False on
// any libpng error.
bool readInfo(Decoder& decoder)
{
    if (setjmp(png_jmpbuf(decoder.mPng)))
        return false;
    png_read_info(decoder.mPng, decoder.mInfo);
    decoder.mWidth = png_get_image_width(decoder.mPng, decoder.mInfo);
    decoder.mHeight = png_get_image_height(decoder.mPng, decoder.mInfo);
    return true;
}

// The header and the conversions to 8-bit RGBA. False on any libpng error, on a picture too large for an
// image and on one larger than its image data can inflate to, which is refused before anything is
// allocated for it.
bool readHeader(Decoder& decoder)
{
    png_structp png = decoder.mPng;
    png_infop info = decoder.mInfo;
    if (!readInfo(decoder))
        return false;
    if (setjmp(png_jmpbuf(png)))
        return false;
    if (decoder.mWidth > png_uint_32(QxEngine::QxImage::mscMaxSide) ||
        decoder.mHeight > png_uint_32(QxEngine::QxImage::mscMaxSide) ||
        QxEngine::QxImage::getByteCount(int(decoder.mWidth), int(decoder.mHeight), 4) == 0)
        return false;
    // Every pixel's samples are in the inflated data (besides filter bytes and padding).
    const uint64_t fileBits = uint64_t(png_get_channels(png, info)) * png_get_bit_depth(png, info);
    if (uint64_t(decoder.mWidth) * decoder.mHeight * fileBits / 8 >
        kDeflateMaxRatio * imageDataBytes(decoder.mBytes, decoder.mSize))
        return false;

    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (transparency)
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (bitDepth < 8)
        png_set_packing(png);
    if (!(colorType & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !transparency)
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return png_get_channels(png, info) == 4 && png_get_bit_depth(png, info) == 8 &&
           png_get_rowbytes(png, info) == size_t(decoder.mWidth) * 4;
}

bool readRows(Decoder& decoder, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(decoder.mPng)))
        return false;
    png_read_image(decoder.mPng, rows);
    return true;
}

} // namespace

bool QxPngImageReader::readSize(const QxDataBuffer* buffer, uint32_t& width, uint32_t& height)
{
    Decoder decoder;
    if (!create(decoder, buffer))
        return false;
    const bool read = readInfo(decoder);
    if (read) {
        width = decoder.mWidth;
        height = decoder.mHeight;
    }
    png_destroy_read_struct(&decoder.mPng, &decoder.mInfo, nullptr);
    return read;
}

bool QxPngImageReader::acceptsExtension(const std::string& extension) const
{
    return extension == "png";
}

QxRefPtr<QxEngine::QxImage> QxPngImageReader::read(const QxDataBuffer* buffer)
{
    Decoder decoder;
    if (!create(decoder, buffer))
        return nullptr;

    QxRefPtr<QxEngine::QxImage> image;
    if (readHeader(decoder)) {
        image = new QxEngine::QxImage(int(decoder.mWidth), int(decoder.mHeight), 4);
        if (image->getData()) {
            // File row i goes to image row height - 1 - i.
            std::vector<png_bytep> rows(decoder.mHeight);
            const size_t rowBytes = size_t(decoder.mWidth) * 4;
            for (png_uint_32 i = 0; i < decoder.mHeight; ++i)
                rows[i] = image->getData() + size_t(decoder.mHeight - 1 - i) * rowBytes;
            if (!readRows(decoder, rows.data()))
                image = nullptr;
        } else {
            image = nullptr;
        }
    }
    png_destroy_read_struct(&decoder.mPng, &decoder.mInfo, nullptr);
    return image;
}
