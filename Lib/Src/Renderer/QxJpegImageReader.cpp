#include "Renderer/QxJpegImageReader.h"

#include "Renderer/QxImage.h"
#include "foundation/QxDataBuffer.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace {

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

// Warnings and traces stay quiet: a failure shows as a null image.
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

// Header and start of decompression. False on any libjpeg error, on a colour space other than grey or
// RGB output, and on a picture too large for an image.
bool start(Decoder& decoder)
{
    if (setjmp(decoder.mError.mJump))
        return false;
    jpeg_decompress_struct& info = decoder.mInfo;
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return false;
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

// Scanline r of the file goes to image row height - 1 - r. A greyscale scanline is read into `grey` and
// spread over the three channels.
bool readScanlines(Decoder& decoder, unsigned char* pixels, unsigned char* grey)
{
    if (setjmp(decoder.mError.mJump))
        return false;
    jpeg_decompress_struct& info = decoder.mInfo;
    const size_t rowBytes = size_t(info.output_width) * 3;
    while (info.output_scanline < info.output_height) {
        unsigned char* row = pixels + size_t(info.output_height - 1 - info.output_scanline) * rowBytes;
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

bool QxJpegImageReader::acceptsExtension(const std::string& extension) const
{
    return extension == "jpg";
}

QxRefPtr<QxEngine::QxImage> QxJpegImageReader::read(const QxDataBuffer* buffer)
{
    if (!buffer || !buffer->getData() || buffer->getSize() == 0)
        return nullptr;

    Decoder decoder{};
    decoder.mInfo.err = jpeg_std_error(&decoder.mError.mPublic);
    decoder.mError.mPublic.error_exit = &errorExit;
    decoder.mError.mPublic.output_message = &outputMessage;
    if (setjmp(decoder.mError.mJump))
        return nullptr; // nothing to release: the decompressor was not created
    jpeg_create_decompress(&decoder.mInfo);

    decoder.mSource.next_input_byte = buffer->getData();
    decoder.mSource.bytes_in_buffer = buffer->getSize();
    decoder.mSource.init_source = &initSource;
    decoder.mSource.fill_input_buffer = &fillInputBuffer;
    decoder.mSource.skip_input_data = &skipInputData;
    decoder.mSource.resync_to_restart = &jpeg_resync_to_restart;
    decoder.mSource.term_source = &termSource;
    decoder.mInfo.src = &decoder.mSource;

    QxRefPtr<QxEngine::QxImage> image;
    if (start(decoder)) {
        image = new QxEngine::QxImage(int(decoder.mInfo.output_width), int(decoder.mInfo.output_height), 3);
        std::vector<unsigned char> grey;
        if (decoder.mInfo.output_components == 1)
            grey.resize(decoder.mInfo.output_width);
        if (!image->getData() || !readScanlines(decoder, image->getData(), grey.empty() ? nullptr : grey.data()))
            image = nullptr;
    }
    jpeg_destroy_decompress(&decoder.mInfo);
    return image;
}
