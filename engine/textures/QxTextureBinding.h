#pragma once

#include "renderer/QxITexture.h"
#include "textures/QxTextureSlots.h"

class QxGraphicsTexture;

namespace QxEngine {

class QxBinaryBuffer;

// The engine's texture handle: one texture in slot 0 of its slots, and the size the handle was made with.
class QxTextureBinding : public QxITexture
{
public:
    // Wraps the texture (may be null); the size is its level 0's, -1 x -1 for null.
    explicit QxTextureBinding(QxGraphicsTexture* texture);
    // Decodes a copy of the encoded PNG or JPEG bytes into a 2D texture. The size is the one passed, not
    // the decoded picture's; bytes that do not decode give a texture without pixels.
    QxTextureBinding(const QxBinaryBuffer& image, int width, int height, bool autoMipmap);

    int getWidth() const override { return mWidth; }
    int getHeight() const override { return mHeight; }
    QxTextureBinding* asTextureBinding() override { return this; }
    // The texture in slot 0 of the handle's binding; null for a null handle or one of another kind.
    static QxGraphicsTexture* textureOf(QxITexture* handle);
    QxTextureSlots& getTextureSlots() { return mSlots; }
    const QxTextureSlots& getTextureSlots() const { return mSlots; }

private:
    QxTextureSlots mSlots;
    int mWidth = -1;
    int mHeight = -1;
};

} // namespace QxEngine
