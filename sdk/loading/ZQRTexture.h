#pragma once
#include "foundation/QxReferenced.h"

namespace QxEngine {
class QxITexture;
}

// An engine texture kept by value in the resource manager's string maps and handed to callbacks; its
// texture is empty when no picture could be made. Main thread only: the engine's textures are.
class ZQRTexture
{
public:
    ZQRTexture();
    ~ZQRTexture();
    ZQRTexture(const ZQRTexture&);
    ZQRTexture& operator=(const ZQRTexture&);

    const QxEngine::QxRefPtr<QxEngine::QxITexture>& getMTexture() const { return mTexture; }
    void setMTexture(const QxEngine::QxRefPtr<QxEngine::QxITexture>& texture);

private:
    QxEngine::QxRefPtr<QxEngine::QxITexture> mTexture;
};
