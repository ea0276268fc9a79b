/*
 * Turns encoded images, raw pixels, a single colour or a library name into texture handles. The
 * three create methods make a new 2D texture, fill it and wrap it in a new binding, while
 * getLibraryTexture wraps a texture that already exists. Refused input and names that are not
 * found come back as a null handle.
 */
#include "application/QxTextureManagerImpl.h"

#include "application/QxEngineImpl.h"
#include "application/QxViewer.h"
#include "buffers/QxDataBuffer.h"
#include "foundation/QxBinaryBuffer.h"
#include "foundation/QxColor.h"
#include "images/QxImage.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureBinding.h"
#include "textures/QxTextureLibrary.h"

#include <cstring>

namespace QxEngine {

namespace {

// Truncated towards zero; out-of-range components are clamped rather than wrapped, since converting them
// to a byte directly is undefined.
unsigned char toByte(float component)
{
    const float scaled = component * 255.0f;
    // The negated test also catches NaN, for which the comparison is false. A component of 0.5
    // scales to 127.5 and becomes 127.
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255 : static_cast<unsigned char>(scaled);
}

} // namespace

QxTextureManagerImpl::QxTextureManagerImpl(QxEngineImpl* engine) : mEngine(engine) {}

QxRefPtr<QxITexture> QxTextureManagerImpl::createTexture(const QxRefPtr<QxBinaryBuffer>& image, bool)
{
    if (!image || image->getLength() == 0 || !image->getData())
        return nullptr;
    ::QxRefPtr<QxTexture2D> texture = new QxTexture2D(QxGraphicsTexture::eFormatEncoded, 0, 0, 0);
    // The decoder copies the pixels into the texture, so the bytes need not outlive the call.
    ::QxRefPtr<QxDataBuffer> bytes = new QxDataBuffer(image->getData(), image->getLength(), false, false);
    texture->loadImage(bytes.get());
    return new QxTextureBinding(texture.get());
}

QxRefPtr<QxITexture> QxTextureManagerImpl::createTextureFromPixels(int width, int height, int layout,
                                                                   const unsigned char* pixels, unsigned byteCount,
                                                                   bool)
{
    if (layout != eRGB && layout != eRGBA)
        return nullptr;
    // Only the two layouts let through above get here, so anything but eRGB has four components.
    const int components = layout == eRGB ? 3 : 4;
    const size_t needed = QxImage::getByteCount(width, height, components);
    // A longer buffer is accepted and its surplus ignored; a shorter one would make the copy read
    // past its end.
    if (needed == 0 || !pixels || byteCount < needed)
        return nullptr;
    const int format = layout == eRGB ? QxGraphicsTexture::eRGB888 : QxGraphicsTexture::eRGBA8888;
    ::QxRefPtr<QxTexture2D> texture = new QxTexture2D(format, width, height, 1);
    unsigned char* level = texture->getLevelData(0);
    // The pixels go over as one block, so the level must be exactly that large: a smaller one
    // would be overrun, a larger one left partly unfilled.
    if (!level || size_t(texture->getLevelSize(0)) != needed)
        return nullptr;
    std::memcpy(level, pixels, needed);
    return new QxTextureBinding(texture.get());
}

QxRefPtr<QxITexture> QxTextureManagerImpl::createColorTexture(const QxColor& color, int width, int height)
{
    ::QxRefPtr<QxTexture2D> texture = new QxTexture2D(QxGraphicsTexture::eRGBA8888, width, height, 1);
    unsigned char* texel = texture->getLevelData(0);
    if (texel) {
        const unsigned char rgba[4] = {toByte(color.mRed), toByte(color.mGreen), toByte(color.mBlue),
                                       toByte(color.mAlpha)};
        // Counted from the level itself rather than from the arguments, so the fill ends where the
        // level does: 4 x 4 takes 16 texels, 64 bytes.
        const size_t count = size_t(texture->getLevelWidth(0)) * size_t(texture->getLevelHeight(0));
        for (size_t i = 0; i < count; ++i, texel += 4)
            std::memcpy(texel, rgba, 4);
    }
    return new QxTextureBinding(texture.get());
}

QxRefPtr<QxITexture> QxTextureManagerImpl::getLibraryTexture(const std::string& id)
{
    QxViewer* viewer = mEngine ? mEngine->getViewer() : nullptr;
    QxTextureLibrary* library = viewer ? viewer->getTextureLibrary() : nullptr;
    // A missing engine, viewer, library or texture all end in the same null here.
    QxGraphicsTexture* texture = library ? library->getTexture(id) : nullptr;
    if (!texture)
        return nullptr;
    // The binding refers to the library's own texture, not to a copy.
    return new QxTextureBinding(texture);
}

} // namespace QxEngine
