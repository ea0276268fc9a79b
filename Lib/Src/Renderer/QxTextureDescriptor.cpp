/*
 * Ties a descriptor to one texture at a time; setTexture replaces the previous one.
 */
#include "Renderer/QxTextureDescriptor.h"

#include "Renderer/QxGraphicsTexture.h"

QxTextureDescriptor::QxTextureDescriptor() = default;

QxTextureDescriptor::~QxTextureDescriptor() = default;

void QxTextureDescriptor::setTexture(QxGraphicsTexture* texture)
{
    mTexture = texture;
}
