/*
 * Keeps a texture's pixels in memory together with the size and offset of each mip level. Pixels
 * arrive in loadImage, which decodes PNG or JPEG bytes into a single level or copies raw ones into
 * the size already set, or in takeImage, which moves them over from another texture.
 * computeMipLevels derives a whole chain from level 0, and levelData uses the resulting offsets to
 * find a level in the one shared buffer.
 */
#include "textures/QxGraphicsTexture.h"

#include "images/QxImage.h"
#include "images/QxJpegImageReader.h"
#include "images/QxPngImageReader.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Indexed by format value, so the entries must stay in the order of the format enumeration.
const int scBitsPerPixel[QxGraphicsTexture::eFormatCount] = {0, 32, 16, 16, 24, 16, 8, 8, 16, 2, 4, 4, 4, 8, 8};

const unsigned char scPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// An owned, uninitialised buffer of `size` bytes; null for size 0.
QxRefPtr<QxDataBuffer> allocatePixels(size_t size)
{
    if (size == 0)
        return nullptr;
    return QxRefPtr<QxDataBuffer>(new QxDataBuffer(new unsigned char[size], unsigned(size), true, false));
}

std::unique_ptr<QxEngine::QxImageReader> readerFor(const QxDataBuffer& bytes)
{
    const unsigned char* data = bytes.getData();
    const unsigned size = bytes.getSize();
    // The length is tested before the bytes, so a buffer too short for a signature is not read
    // past its end. Bytes matching neither signature get no reader, and loadImage then fails.
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8)
        return std::make_unique<QxJpegImageReader>();
    if (size >= sizeof scPngSignature && std::memcmp(data, scPngSignature, sizeof scPngSignature) == 0)
        return std::make_unique<QxPngImageReader>();
    return nullptr;
}

} // namespace

int QxGraphicsTexture::getBitsPerPixel(int format)
{
    return format >= 0 && format < eFormatCount ? scBitsPerPixel[format] : 0;
}

QxGraphicsTexture::QxGraphicsTexture(int format, const std::string& fileName)
    : QxGraphicsResource(fileName), mFormat(format)
{}

QxGraphicsTexture::QxGraphicsTexture(int format, const QxRefPtr<QxDataBuffer>& data)
    : QxGraphicsResource(data), mFormat(format)
{}

QxGraphicsTexture::QxGraphicsTexture(int format, int width, int height, int levelCount)
    : mFormat(format), mLevelCount(levelCount)
{
    mLevelWidths[0] = width;
    mLevelHeights[0] = height;
}

QxGraphicsTexture::~QxGraphicsTexture() = default;

// Formats without alpha are opaque whatever the bytes hold; for four formats with alpha each texel
// is checked, up to the first that is not fully opaque. The remaining formats give false, meaning
// only that opacity was not established.
bool QxGraphicsTexture::hasOpaqueTexels(int format, const unsigned char* bytes, size_t size, size_t texels)
{
    if (format == eRGB888 || format == eRGB565 || format == eLuminance8)
        return true;
    // The alpha's byte (or word) in each texel, and the bits of it that hold the alpha.
    size_t texelSize = 0;
    size_t alphaAt = 0;
    unsigned mask = 0;
    switch (format) {
    case eRGBA8888:
        texelSize = 4;
        alphaAt = 3;
        mask = 0xffu;
        break;
    case eLuminanceAlpha88:
        texelSize = 2;
        alphaAt = 1;
        mask = 0xffu;
        break;
    case eRGBA4444:
        texelSize = 2;
        mask = 0x000fu;
        break;
    case eRGBA5551:
        texelSize = 2;
        mask = 0x0001u;
        break;
    default:
        return false;
    }
    if (texels == 0)
        return true;
    // Dividing avoids the overflow that texels x texelSize could have: 10 bytes of two-byte texels
    // hold 5, so asking about 6 gives false.
    if (!bytes || size / texelSize < texels)
        return false;
    for (size_t i = 0; i < texels; ++i) {
        const unsigned char* texel = bytes + i * texelSize;
        unsigned alpha = texel[alphaAt];
        // The packed formats keep alpha in the low bits of a 16-bit word in the machine's byte
        // order; memcpy reads it at any alignment. In RGBA4444, 0x123F is opaque and 0x123E is
        // not.
        if (texelSize == 2 && mask != 0xffu) {
            uint16_t word = 0;
            std::memcpy(&word, texel, sizeof word);
            alpha = word;
        }
        if ((alpha & mask) != mask)
            return false;
    }
    return true;
}

bool QxGraphicsTexture::hasPixels() const
{
    return mData && mData->getData();
}

void QxGraphicsTexture::computeMipLevels()
{
    // Level 0 is the input of the calculation and has to be saved before the arrays are cleared.
    int width = mLevelWidths[0];
    int height = mLevelHeights[0];
    std::fill(std::begin(mLevelWidths), std::end(mLevelWidths), 0);
    std::fill(std::begin(mLevelHeights), std::end(mLevelHeights), 0);
    std::fill(std::begin(mLevelSizes), std::end(mLevelSizes), 0);
    std::fill(std::begin(mLevelOffsets), std::end(mLevelOffsets), 0);
    mSize = 0;
    // Level 0 within an image's limits keeps the whole chain far below 2^31 bytes.
    if (mLevelCount < 0 || mLevelCount > mscMaxLevels || QxEngine::QxImage::getByteCount(width, height, 1) == 0) {
        // A refused chain leaves the texture with no levels and all sizes 0, so levelData returns
        // null for any level.
        mLevelCount = 0;
        return;
    }
    const long long bits = getBitsPerPixel(mFormat);
    for (int level = 0; level < mLevelCount; ++level) {
        mLevelWidths[level] = width;
        mLevelHeights[level] = height;
        // Multiplying before dividing by 8 keeps formats below one byte a pixel exact: 8 x 8 at 4
        // bits is 32 bytes.
        mLevelSizes[level] = int(static_cast<long long>(width) * height * bits / 8);
        mSize += mLevelSizes[level];
        // Each side halves, rounding down, and stays at 1 once there: 8 x 2, 4 x 1, 2 x 1, 1 x 1.
        // The level count alone ends the chain, so further levels repeat 1 x 1.
        if (width >= 2)
            width >>= 1;
        if (height >= 2)
            height >>= 1;
    }
    // Running sums: RGBA8888 levels of 64, 16 and 4 bytes start at 0, 64 and 80. The entry after
    // the last level, here 84, equals mSize, so the array needs one more place than there are
    // levels.
    for (int level = 0; level < mLevelCount; ++level)
        mLevelOffsets[level + 1] = mLevelOffsets[level] + mLevelSizes[level];
}

// Records level 0 only; level sizes and offsets keep their former values until computeMipLevels is
// called.
void QxGraphicsTexture::setLayout(int format, int allocatedSize, int width, int height, int levelCount)
{
    mFormat = format;
    mAllocatedSize = allocatedSize;
    mLevelWidths[0] = width;
    mLevelHeights[0] = height;
    mLevelCount = std::clamp(levelCount, 0, mscMaxLevels);
}

const unsigned char* QxGraphicsTexture::levelData(int level) const
{
    if (!mData || !mData->getData() || level < 0 || level >= mLevelCount)
        return nullptr;
    const int offset = mLevelOffsets[level];
    // A level that would start at or past the end of the data gives null, as when the buffer holds
    // just the first levels of the chain.
    if (offset < 0 || unsigned(offset) >= mData->getSize())
        return nullptr;
    return mData->getData() + offset;
}

unsigned char* QxGraphicsTexture::getLevelData(int level)
{
    return const_cast<unsigned char*>(levelData(level));
}

const unsigned char* QxGraphicsTexture::getLevelData(int level) const
{
    return levelData(level);
}

void QxGraphicsTexture::setSingleLevel(int width, int height, int size)
{
    std::fill(std::begin(mLevelWidths), std::end(mLevelWidths), 0);
    std::fill(std::begin(mLevelHeights), std::end(mLevelHeights), 0);
    std::fill(std::begin(mLevelSizes), std::end(mLevelSizes), 0);
    std::fill(std::begin(mLevelOffsets), std::end(mLevelOffsets), 0);
    mLevelWidths[0] = width;
    mLevelHeights[0] = height;
    mLevelSizes[0] = size;
    // Follows computeMipLevels, where the entry behind the last level holds the total size.
    mLevelOffsets[1] = size;
    mLevelCount = 1;
    mSize = size;
}

bool QxGraphicsTexture::loadImage(const QxDataBuffer* bytes)
{
    if (!bytes || !bytes->getData() || bytes->getSize() == 0)
        return false;

    if (mFormat == eFormatEncoded) {
        std::unique_ptr<QxEngine::QxImageReader> reader = readerFor(*bytes);
        QxRefPtr<QxEngine::QxImage> image = reader ? reader->read(bytes) : nullptr;
        // The texture is changed only after this check, so a failed decode leaves its format
        // encoded and its former data in place.
        if (!image || !image->getData() || (image->getComponents() != 3 && image->getComponents() != 4))
            return false;
        const size_t size = image->getSize();
        QxRefPtr<QxDataBuffer> pixels = allocatePixels(size);
        std::memcpy(pixels->getData(), image->getData(), size);
        mFormat = image->getComponents() == 4 ? eRGBA8888 : eRGB888;
        mData = pixels;
        setSingleLevel(image->getWidth(), image->getHeight(), int(size));
        return true;
    }

    if (mFormat != eRGBA8888 && mFormat != eRGB888)
        return false;
    // The size comes from the layout, not from the data: 2 x 2 in RGBA8888 needs 16 bytes, so 10
    // given bytes are followed by 6 zeros, and bytes beyond 16 are ignored.
    const size_t size =
        QxEngine::QxImage::getByteCount(mLevelWidths[0], mLevelHeights[0], mFormat == eRGBA8888 ? 4 : 3);
    if (size == 0)
        return false;
    QxRefPtr<QxDataBuffer> pixels = allocatePixels(size);
    const size_t copied = std::min<size_t>(size, bytes->getSize());
    std::memcpy(pixels->getData(), bytes->getData(), copied);
    if (copied < size)
        std::memset(pixels->getData() + copied, 0, size - copied);
    // Replaced only once the copy is done, so `bytes` may be the very buffer this texture holds.
    mData = pixels;
    mSize = int(size);
    return true;
}

bool QxGraphicsTexture::readEncodedSize(const QxDataBuffer* bytes, uint32_t& width, uint32_t& height)
{
    return bytes &&
           (QxPngImageReader::readSize(bytes, width, height) || QxJpegImageReader::readSize(bytes, width, height));
}

bool QxGraphicsTexture::takeImage(QxGraphicsTexture& decoded)
{
    // Taking from itself is refused because the steps below would reset its own size to 0.
    if (&decoded == this || !decoded.hasPixels())
        return false;
    mFormat = decoded.mFormat;
    mLevelCount = decoded.mLevelCount;
    std::copy(std::begin(decoded.mLevelWidths), std::end(decoded.mLevelWidths), std::begin(mLevelWidths));
    std::copy(std::begin(decoded.mLevelHeights), std::end(decoded.mLevelHeights), std::begin(mLevelHeights));
    std::copy(std::begin(decoded.mLevelSizes), std::end(decoded.mLevelSizes), std::begin(mLevelSizes));
    std::copy(std::begin(decoded.mLevelOffsets), std::end(decoded.mLevelOffsets), std::begin(mLevelOffsets));
    mSize = decoded.mSize;
    // The buffer changes hands without a copy. `decoded` keeps its format and levels but has no
    // pixels, so a second take from it returns false.
    mData = std::move(decoded.mData);
    decoded.mSize = 0;
    mLoadFailed = false;
    return true;
}
