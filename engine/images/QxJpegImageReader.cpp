#include "images/QxJpegImageReader.h"

#include "buffers/QxDataBuffer.h"
#include "images/QxImage.h"

#include <algorithm>
#include <cassert>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace {

// libjpeg keeps the coefficients of a whole multi-scan (progressive) picture, 128 bytes per 8 x 8 block,
// before its first row comes out. Each block costs its file at least one bit (its DC code), so n bytes hold
// at most 8 n blocks: the coefficients of a real file take at most 1024 n bytes. Beyond that and an
// allowance for the library's strip buffers and tables, its allocations fail.
constexpr long kCoefficientBytesPerFileByte = 1024;
constexpr long kLibraryAllowance = 32L << 20;
// The rows get room for this many bytes first, then twice as many rows each time they fill it.
constexpr size_t kFirstRowBytes = size_t(64) << 10;

// libjpeg's error handler must not return: it leaves the library by a long jump back into the decoding
// phase that was running. The phases below keep only trivially destructible locals, so that the jump
// skips no destructor.
struct ErrorManager
{
    jpeg_error_mgr mPublic;
    std::jmp_buf mJump;
};

void errorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->mJump, 1);
}

// Warnings and traces stay quiet, except the warnings that the picture's data ran out: libjpeg would fill
// the missing blocks with grey and call the picture good, and half a picture is no picture.
void emitMessage(j_common_ptr info, int level)
{
    const int code = info->err->msg_code;
    if (level < 0 && (code == JWRN_HIT_MARKER || code == JWRN_JPEG_EOF))
        errorExit(info);
}

void outputMessage(j_common_ptr) {}

// The whole buffer is the input. Asking for more than it holds means the file is truncated, which is a
// failure: libjpeg would otherwise fill the missing scanlines with grey and call the picture good.
void initSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr info)
{
    ERREXIT(info, JERR_INPUT_EOF);
    return FALSE;
}

void skipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = info->src;
    if (static_cast<unsigned long>(count) > source->bytes_in_buffer)
        ERREXIT(info, JERR_INPUT_EOF);
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<size_t>(count);
}

void termSource(j_decompress_ptr) {}

struct Decoder
{
    jpeg_decompress_struct mInfo;
    ErrorManager mError;
    jpeg_source_mgr mSource;
};

// The decoded rows, file order (top first), in a block that grows as they arrive: a file that announces a
// large picture and ends early costs about what it held, not what it announced.
class Rows
{
public:
    Rows(size_t rowBytes, size_t height) : mRowBytes(rowBytes), mHeight(height) {}

    // Room for the next row; null when there is no memory for it. Allocates without throwing: it runs
    // between libjpeg calls that may leave by a long jump.
    unsigned char* next()
    {
        assert(mCount < mHeight);
        if (mCount == mCapacity) {
            const size_t first = std::max<size_t>(1, kFirstRowBytes / mRowBytes);
            const size_t grown = std::min(mHeight, std::max(first, 2 * mCapacity));
            std::unique_ptr<unsigned char[]> larger(new (std::nothrow) unsigned char[grown * mRowBytes]);
            if (!larger)
                return nullptr;
            if (mCount > 0)
                std::memcpy(larger.get(), mBytes.get(), mCount * mRowBytes);
            mBytes = std::move(larger);
            mCapacity = grown;
        }
        return mBytes.get() + mCount++ * mRowBytes;
    }

    // Once every row arrived: the picture, bottom row first.
    QxRefPtr<QxEngine::QxImage> finish(int width, int components)
    {
        assert(mCount == mHeight && mCapacity == mHeight);
        unsigned char* bytes = mBytes.get();
        for (size_t top = 0, bottom = mHeight - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(bytes + top * mRowBytes, bytes + (top + 1) * mRowBytes, bytes + bottom * mRowBytes);
        return new QxEngine::QxImage(width, int(mHeight), components, std::move(mBytes));
    }

private:
    std::unique_ptr<unsigned char[]> mBytes;
    size_t mRowBytes;
    size_t mHeight;
    size_t mCapacity = 0;
    size_t mCount = 0;
};

// The decompressor over the whole buffer, with this file's error handling and memory bound. False when
// libjpeg could not make it (nothing to release then).
bool create(Decoder& decoder, const QxDataBuffer* buffer)
{
    decoder.mInfo.err = jpeg_std_error(&decoder.mError.mPublic);
    decoder.mError.mPublic.error_exit = &errorExit;
    decoder.mError.mPublic.emit_message = &emitMessage;
    decoder.mError.mPublic.output_message = &outputMessage;
    if (setjmp(decoder.mError.mJump))
        return false;
    jpeg_create_decompress(&decoder.mInfo);
    decoder.mInfo.mem->max_memory_to_use =
        kLibraryAllowance + kCoefficientBytesPerFileByte * long(buffer->getSize());

    decoder.mSource.next_input_byte = buffer->getData();
    decoder.mSource.bytes_in_buffer = buffer->getSize();
    decoder.mSource.init_source = &initSource;
    decoder.mSource.fill_input_buffer = &fillInputBuffer;
    decoder.mSource.skip_input_data = &skipInputData;
    decoder.mSource.resync_to_restart = &jpeg_resync_to_restart;
    decoder.mSource.term_source = &termSource;
    decoder.mInfo.src = &decoder.mSource;
    return true;
}

// The file's header, as the decoding reads it. False on any libjpeg error.
bool readHeader(Decoder& decoder)
{
    if (setjmp(decoder.mError.mJump))
        return false;
    return jpeg_read_header(&decoder.mInfo, TRUE) == JPEG_HEADER_OK;
}

// Header and start of decompression. False on any libjpeg error, on a colour space other than grey or
// RGB output, and on a picture too large for an image.
bool start(Decoder& decoder)
{
    if (!readHeader(decoder))
        return false;
    if (setjmp(decoder.mError.mJump))
        return false;
    jpeg_decompress_struct& info = decoder.mInfo;
    if (info.jpeg_color_space != JCS_GRAYSCALE)
        info.out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(&info);
    if (info.output_components != 1 && info.output_components != 3)
        return false;
    if (QxEngine::QxImage::getByteCount(int(info.output_width), int(info.output_height), 3) == 0)
        return false;
    jpeg_start_decompress(&info);
    return true;
}

// Every scanline into `rows`, in file order. A greyscale scanline is read into `grey` and spread over the
// three channels.
bool readScanlines(Decoder& decoder, Rows& rows, unsigned char* grey)
{
    if (setjmp(decoder.mError.mJump))
        return false;
    jpeg_decompress_struct& info = decoder.mInfo;
    while (info.output_scanline < info.output_height) {
        unsigned char* row = rows.next();
        if (!row)
            return false;
        JSAMPROW target = grey ? grey : row;
        if (jpeg_read_scanlines(&info, &target, 1) != 1)
            return false;
        if (grey) {
            for (size_t x = 0; x < info.output_width; ++x)
                row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = grey[x];
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

bool QxJpegImageReader::readSize(const QxDataBuffer* buffer, uint32_t& width, uint32_t& height)
{
    if (!buffer || !buffer->getData() || buffer->getSize() == 0)
        return false;
    Decoder decoder{};
    if (!create(decoder, buffer))
        return false; // nothing to release: the decompressor was not created
    const bool read = readHeader(decoder);
    if (read) {
        width = decoder.mInfo.image_width;
        height = decoder.mInfo.image_height;
    }
    jpeg_destroy_decompress(&decoder.mInfo);
    return read;
}

bool QxJpegImageReader::acceptsExtension(const std::string& extension) const
{
    return extension == "jpg";
}

QxRefPtr<QxEngine::QxImage> QxJpegImageReader::read(const QxDataBuffer* buffer)
{
    if (!buffer || !buffer->getData() || buffer->getSize() == 0)
        return nullptr;

    Decoder decoder{};
    if (!create(decoder, buffer))
        return nullptr; // nothing to release: the decompressor was not created

    QxRefPtr<QxEngine::QxImage> image;
    if (start(decoder)) {
        const jpeg_decompress_struct& info = decoder.mInfo;
        Rows rows(size_t(info.output_width) * 3, info.output_height);
        std::vector<unsigned char> grey;
        if (info.output_components == 1)
            grey.resize(info.output_width);
        if (readScanlines(decoder, rows, grey.empty() ? nullptr : grey.data()))
            image = rows.finish(int(info.output_width), 3);
    }
    jpeg_destroy_decompress(&decoder.mInfo);
    return image;
}
