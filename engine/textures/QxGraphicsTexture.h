#pragma once

#include "renderer/QxGraphicsResource.h"

#include <cstddef>
#include <cstdint>
#include <string>

class QxGraphicsObject;
class QxTexture2D;
class QxTextureCube;

// An image in a pixel format, with a chain of mip levels, as CPU-side bytes until a renderer realises it.
// Made from a file name (loaded later), from encoded PNG or JPEG bytes, or with a format and a size. Rows
// are stored bottom row first. The concrete kinds (QxTexture2D, QxTextureCube) report this class's
// registered type.
//
// Threads: a texture has no lock. One that frames may draw is read and changed on the main thread only. A
// load thread decodes into a new texture of its own (loadImage) and the main thread publishes the result
// with takeImage when the request completes, so that a frame finds either no image or the whole one with
// the level tables that describe it, never the pixels of one picture with the tables of another.
class QxGraphicsTexture : public QxEngine::QxGraphicsResource
{
    QX_DECLARE_CLASS_TYPE(QxGraphicsTexture)

public:
    enum Format
    {
        // The bytes are an encoded PNG or JPEG file, not yet decoded.
        eFormatEncoded = 0,
        eRGBA8888 = 1,
        eRGBA4444 = 2,
        eRGBA5551 = 3,
        eRGB888 = 4,
        eRGB565 = 5,
        eLuminance8 = 6,
        eAlpha8 = 7,
        eLuminanceAlpha88 = 8,
        eCompressed2bpp = 9,
        eCompressed4bppA = 10,
        eCompressed4bppB = 11,
        eCompressed4bppC = 12,
        eCompressed8bppA = 13,
        eCompressed8bppB = 14,
        eFormatCount = 15
    };

    // A layout of n levels fills n + 1 offsets, so 15 levels at most.
    static constexpr int mscMaxLevels = 15;
    static constexpr int mscTableSize = 16;

    // 0 for eFormatEncoded and for values outside the table.
    static int getBitsPerPixel(int format);
    // Whether `texels` texels of the format at `bytes` (`size` of them; texels past the end count as zero) all
    // sample with alpha 1, so that blending them changes nothing: always for formats without alpha (RGB888,
    // RGB565, L8), for the others when every alpha is at its maximum (RGBA8888, RGBA4444, RGBA5551 as 16-bit
    // words of the machine's order, LA88); never for A8 (alpha is all it holds), compressed or encoded bytes.
    static bool hasOpaqueTexels(int format, const unsigned char* bytes, size_t size, size_t texels);

    ~QxGraphicsTexture() override = 0;

    // The renderer's back-end object of the concrete kind, not owned; null until a renderer realises it.
    virtual QxGraphicsObject* getRealisation() const { return nullptr; }
    // The concrete kind, for code that holds a texture through a sampler and binds it by kind.
    virtual const QxTexture2D* asTexture2D() const { return nullptr; }
    virtual const QxTextureCube* asTextureCube() const { return nullptr; }

    // True when the texture holds a pixel buffer (decoded, raw or encoded bytes).
    bool hasPixels() const;

    int getFormat() const { return mFormat; }
    // The renderer resets a released texture to eFormatEncoded so that its file is decoded again.
    void setFormat(int format) { mFormat = format; }
    int getLevelCount() const { return mLevelCount; }
    // 0 for a level outside the table.
    int getLevelWidth(int level) const { return inTable(level) ? mLevelWidths[level] : 0; }
    int getLevelHeight(int level) const { return inTable(level) ? mLevelHeights[level] : 0; }
    int getLevelSize(int level) const { return inTable(level) ? mLevelSizes[level] : 0; }
    // Entry getLevelCount() holds the total size.
    int getLevelOffset(int level) const { return inTable(level) ? mLevelOffsets[level] : 0; }
    int getAllocatedSize() const { return mAllocatedSize; }
    // Asks the renderer to build the mip chain from level 0 when it realises the texture.
    bool isAutoMipmap() const { return mAutoMipmap; }
    void setAutoMipmap(bool autoMipmap) { mAutoMipmap = autoMipmap; }

    // Fills the level tables and the size from level 0's width and height and the level count: each
    // level halves the sides, a side stopping at 1. Sizes truncate (w x h x bits / 8), so a level of fewer
    // than 8 bits has size 0. A level count outside 0 to 15, or a level 0 larger than an image may be,
    // gives no levels and size 0.
    virtual void computeMipLevels();
    // Stores the values for decoders that fill the tables themselves; only the level count is bounded
    // (to 0..15).
    void setLayout(int format, int allocatedSize, int width, int height, int levelCount);
    // The pixel buffer + the level's offset; null without pixels, for a level outside 0..count - 1, or
    // when the offset lies beyond the buffer.
    unsigned char* getLevelData(int level);
    const unsigned char* getLevelData(int level) const;

    // Decodes the bytes into this texture's pixels. With format eFormatEncoded the first bytes choose the
    // reader (FF D8: JPEG; the PNG signature: PNG) and the texture becomes eRGBA8888 or eRGB888 with one
    // level. With eRGBA8888 or eRGB888 the bytes are raw pixels of level 0's size (copied as far as they
    // go; the format and the tables stay). Anything else, and every failure, leaves the texture as it was.
    // Whether the texture took the bytes. On a load thread, only into a texture that no frame draws (see
    // takeImage).
    bool loadImage(const QxDataBuffer* bytes);
    // The width and height that PNG or JPEG bytes announce in their header, read without decoding; false
    // for bytes of neither kind or without a readable header.
    static bool readEncodedSize(const QxDataBuffer* bytes, uint32_t& width, uint32_t& height);

    // A picture file of the bundle that is held to a budget: what it is for, as messages name it ("the
    // logo"), and the most pixels its image may have. Its loads report their failures, refusals included,
    // as load failures of the bundle. "" and 0 for every other texture. Set by the picture's owner before
    // a frame draws it; read by load threads after.
    void setPictureUse(const std::string& use, uint64_t maxPixels)
    {
        mPictureUse = use;
        mMaxPixels = maxPixels;
    }
    const std::string& getPictureUse() const { return mPictureUse; }
    uint64_t getMaxPixels() const { return mMaxPixels; }

    // Publishes an image that a load thread decoded into `decoded`, a texture only the caller holds: this
    // texture takes its pixels, format and level tables in one step, clears its failed-load mark, and
    // `decoded` is left without pixels. A `decoded` without pixels changes nothing. Whether the image was
    // taken. Main thread for a texture that frames may draw.
    bool takeImage(QxGraphicsTexture& decoded);

protected:
    QxGraphicsTexture(int format, const std::string& fileName);
    QxGraphicsTexture(int format, const QxRefPtr<QxDataBuffer>& data);
    // With a format and a size: the tables computed, an uninitialised buffer of their size allocated (none
    // for size 0, which makes an empty texture for loadImage to fill).
    QxGraphicsTexture(int format, int width, int height, int levelCount);

    static bool inTable(int level) { return level >= 0 && level < mscTableSize; }
    // The tables of one level (index 0).
    void setSingleLevel(int width, int height, int size);
    const unsigned char* levelData(int level) const;

    int mFormat = eFormatEncoded;
    int mLevelCount = 0;
    int mLevelWidths[mscTableSize] = {};
    int mLevelHeights[mscTableSize] = {};
    int mLevelSizes[mscTableSize] = {};
    int mLevelOffsets[mscTableSize] = {};
    bool mAutoMipmap = false;
    int mAllocatedSize = 0;
    std::string mPictureUse;
    uint64_t mMaxPixels = 0;
};
