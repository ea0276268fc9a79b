/*
 * Defines the members here, where QxGraphicsTexture is complete; the header only forward-declares
 * it.
 */
#include "textures/QxTextureDescriptor.h"

#include "textures/QxGraphicsTexture.h"

QxTextureDescriptor::QxTextureDescriptor() = default;

QxTextureDescriptor::~QxTextureDescriptor() = default;

void QxTextureDescriptor::setTexture(QxGraphicsTexture* texture)
{
    mTexture = texture;
}
