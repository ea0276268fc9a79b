/*
 * Sets up two-dimensional textures whose level tables come before the pixel buffer, because the
 * buffer's length is the size that computeMipLevels derives from them. A texture that a renderer
 * has realised is unbound from it on destruction.
 */
#include "textures/QxTexture2D.h"

#include "renderer/QxGraphicsObject.h"
#include "renderer/QxRenderer.h"

#include <algorithm>
#include <cmath>

QxTexture2D::QxTexture2D(int format, const std::string& fileName) : QxGraphicsTexture(format, fileName) {}

QxTexture2D::QxTexture2D(int format, const QxRefPtr<QxDataBuffer>& data) : QxGraphicsTexture(format, data) {}

QxTexture2D::~QxTexture2D()
{
    if (QxGraphicsObject* realisation = mRealisation)
        realisation->getRenderer()->unbind(this);
}

QxTexture2D::QxTexture2D(int format, int width, int height, int levelCount)
    : QxGraphicsTexture(format, width, height, levelCount)
{
    computeMipLevels();
    // A size of 0, as for an empty texture, leaves the buffer to loadImage.
    if (mSize > 0)
        mData = new QxDataBuffer(new unsigned char[size_t(mSize)], unsigned(mSize), true, false);
    mAllocatedSize = mSize;
}

QxRefPtr<QxTexture2D> QxTexture2D::createColorTexture(float red, float green, float blue, float alpha)
{
    QxRefPtr<QxTexture2D> texture(new QxTexture2D(eRGBA8888, 1, 1, 1));
    unsigned char* texel = texture->getLevelData(0);
    const float components[4] = {red, green, blue, alpha};
    for (int i = 0; i < 4; ++i) {
        // NaN gives 0.
        const float scaled = components[i] * 255.0f;
        // Clamping comes before the cast because converting an out-of-range float is undefined;
        // 0.5 gives 127.5, stored as 127.
        texel[i] =
            static_cast<unsigned char>(std::trunc(std::clamp(scaled >= 0.0f ? scaled : 0.0f, 0.0f, 255.0f)));
    }
    return texture;
}

void QxTexture2D::setSize(int width, int height, int levelCount)
{
    // computeMipLevels reads these three values, so they must be set first.
    mLevelWidths[0] = width;
    mLevelHeights[0] = height;
    mLevelCount = levelCount;
    computeMipLevels();
    mAllocatedSize = mSize;
}
