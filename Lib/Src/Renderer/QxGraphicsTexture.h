#pragma once

#include "Renderer/QxGraphicsResource.h"

// An image in a pixel format as CPU-side bytes until a renderer realises it. Made from a file name (loaded
// later) or over encoded PNG or JPEG bytes (format eFormatEncoded, decoded later). The concrete kinds
// (QxTexture2D, ...) report this class's registered type.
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
        eCompressed8bppB = 14
    };

    ~QxGraphicsTexture() override = 0;

    int getFormat() const { return mFormat; }
    int getLevelCount() const { return mLevelCount; }
    // Asks the renderer to build the mip chain from level 0 when it realises the texture.
    bool isAutoMipmap() const { return mAutoMipmap; }
    void setAutoMipmap(bool autoMipmap) { mAutoMipmap = autoMipmap; }

protected:
    QxGraphicsTexture(int format, const std::string& fileName);
    QxGraphicsTexture(int format, const QxRefPtr<QxDataBuffer>& data);

    int mFormat = eFormatEncoded;
    int mLevelCount = 0;
    bool mAutoMipmap = false;
};
