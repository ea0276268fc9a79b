/*
 * Gives the special members their bodies here, where QxITexture is a complete type for the
 * reference pointer to manage.
 */
#include "sdk/loading/ZQRTexture.h"

#include "renderer/QxITexture.h"

ZQRTexture::ZQRTexture() = default;
ZQRTexture::~ZQRTexture() = default;
ZQRTexture::ZQRTexture(const ZQRTexture&) = default;
ZQRTexture& ZQRTexture::operator=(const ZQRTexture&) = default;

void ZQRTexture::setMTexture(const QxEngine::QxRefPtr<QxEngine::QxITexture>& texture)
{
    mTexture = texture;
}
