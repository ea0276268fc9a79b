#pragma once

#include "renderer/QxGraphicsObject.h"

#include <string>

class QxGraphicsTexture;
class QxOGLES2Renderer;
class QxTextureSampler;

// What the OpenGL ES 2 2D and cube textures share: the GL texture, binding it to a unit, and the sampler
// settings last applied to it, so that a sampler applied again issues no glTexParameteri. A texture whose
// pixels could not be uploaded has no GL name; binding it binds no texture.
class QxOGLES2Texture : public QxGraphicsObject
{
public:
    // Deletes the GL texture unless the context is gone; units that recorded the texture forget it.
    ~QxOGLES2Texture() override;

    // Binds the texture on the unit (0 to 7; others are ignored) and counts the unit as bound.
    void enable(QxRenderer* renderer, int unit) override;
    // The sampler's filter and S and T wraps, where they differ from those last applied, on the texture bound
    // to the active unit.
    void applySampler(QxOGLES2Renderer& renderer, const QxTextureSampler& sampler);

    const QxGraphicsTexture* getTexture() const { return mTexture; }
    unsigned getTarget() const { return mTarget; }
    unsigned getName() const { return mName; }
    bool hasMipmaps() const { return !mNoMipmaps; }

    // How OpenGL ES 2 takes pixels of an engine format: format, type and the unpack alignment its rows
    // need. False for formats it cannot take (the compressed ones).
    struct PixelFormat
    {
        unsigned mFormat = 0;
        unsigned mType = 0;
        int mAlignment = 4;
        int mBytesPerPixel = 0;
    };
    static bool pixelFormat(int format, PixelFormat& out);

protected:
    QxOGLES2Texture(QxRenderer* renderer, const QxGraphicsTexture* texture, unsigned target);

    // Whether the texture's format can be uploaded, with a warning when not.
    bool checkFormat(QxOGLES2Renderer& renderer, PixelFormat& format) const;
    // ES 2 wraps and mipmaps only power-of-two sizes.
    static bool isPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }
    // Makes the GL texture and binds it on the active unit, with the unpack alignment of the format.
    void begin(QxOGLES2Renderer& renderer, const PixelFormat& format);
    // Generates the mip levels when asked, sets the default filters (so that a texture without mip levels is
    // complete), restores the unpack alignment and gives the active unit back the 2D texture its record says
    // it holds.
    void end(QxOGLES2Renderer& renderer, const PixelFormat& format, bool generateMipmaps, int levels);
    // Names the texture in warnings.
    std::string describe() const;

    const QxGraphicsTexture* mTexture;
    unsigned mTarget;
    unsigned mName = 0;
    bool mNoMipmaps = true;
    // Sampler codes last applied; 0 (none) at first.
    int mFilter = 0;
    int mWrapS = 0;
    int mWrapT = 0;
};
