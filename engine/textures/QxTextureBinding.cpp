/*
 * Wraps one texture, given or decoded from bytes, as an engine handle, and gets it back from a
 * handle through asTextureBinding.
 */
#include "textures/QxTextureBinding.h"

#include "buffers/QxDataBuffer.h"
#include "foundation/QxBinaryBuffer.h"
#include "textures/QxGraphicsTexture.h"

namespace QxEngine {

QxTextureBinding::QxTextureBinding(QxGraphicsTexture* texture)
{
    // The size is copied once, so later changes to the texture's tables do not reach the handle.
    if (texture) {
        mWidth = texture->getLevelWidth(0);
        mHeight = texture->getLevelHeight(0);
    }
    mSlots.reserve(1);
    mSlots.add(0, texture);
}

QxTextureBinding::QxTextureBinding(const QxBinaryBuffer& image, int width, int height, bool autoMipmap)
    : mWidth(width), mHeight(height)
{
    mSlots.reserve(1);
    ::QxRefPtr<QxDataBuffer> bytes(new QxDataBuffer());
    // Empty input still goes to loadFromData, as an empty buffer.
    if (image.getData() && image.getLength() > 0)
        bytes->copyData(image.getData(), image.getLength());
    mSlots.loadFromData(bytes, 0, false, autoMipmap);
}

QxGraphicsTexture* QxTextureBinding::textureOf(QxITexture* handle)
{
    QxTextureBinding* binding = handle ? handle->asTextureBinding() : nullptr;
    return binding ? binding->getTextureSlots().getTexture(0) : nullptr;
}

} // namespace QxEngine
