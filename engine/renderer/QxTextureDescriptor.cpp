/*
 * Stores the texture given to a descriptor, in place of the one it held.
 */
#include "renderer/QxTextureDescriptor.h"

#include "renderer/QxGraphicsTexture.h"

QxTextureDescriptor::QxTextureDescriptor() = default;

QxTextureDescriptor::~QxTextureDescriptor() = default;

void QxTextureDescriptor::setTexture(QxGraphicsTexture* texture)
{
    mTexture = texture;
}
