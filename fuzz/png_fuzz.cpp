// PNG files as a bundle's textures and library entries carry them: every colour type, bit depth and
// interlacing libpng reads, expanded to RGBA; the decoded picture must be as large as it says.
#include "FuzzImageCheck.h"

#include "buffers/QxDataBuffer.h"
#include "images/QxImage.h"
#include "images/QxPngImageReader.h"

#include <climits>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > UINT_MAX)
        return 0;
    QxRefPtr<QxDataBuffer> buffer(new QxDataBuffer());
    buffer->copyData(data, unsigned(size));
    QxPngImageReader reader;
    QxRefPtr<QxEngine::QxImage> image = reader.read(buffer.get());
    fuzzCheckImage(image.get());
    return 0;
}
