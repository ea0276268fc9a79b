/*
 * Holds a texture together with its sampling settings; a copy refers to the same texture but has
 * settings of its own.
 */
#include "Renderer/QxTextureSampler.h"

#include "Renderer/QxGraphicsTexture.h"

QxTextureSampler::QxTextureSampler() = default;

QxTextureSampler::QxTextureSampler(const QxTextureSampler& other)
    : QxRefCounted(other), mTexture(other.mTexture), mType(other.mType),
      mFilter(other.mFilter), mClamp{other.mClamp[0], other.mClamp[1], other.mClamp[2]}, mMode(other.mMode)
{}

QxTextureSampler::~QxTextureSampler() = default;

void QxTextureSampler::setTexture(QxGraphicsTexture* texture)
{
    mTexture = texture;
}

void QxTextureSampler::setClamp(int axis, int clamp)
{
    // An axis outside 0 to 2 is ignored; the clamp value is stored unchecked.
    if (axis >= 0 && axis < 3)
        mClamp[axis] = clamp;
}
