#pragma once

#include "application/QxITextureManager.h"

namespace QxEngine {

class QxEngineImpl;

// The engine object's texture manager. It holds no texture: each handle it returns is the only reference to
// a new binding, whose texture lives as long as something holds it.
class QxTextureManagerImpl : public QxITextureManager
{
public:
    // The engine is not owned; it owns this manager. Library lookups go through its viewer (none: null).
    explicit QxTextureManagerImpl(QxEngineImpl* engine);

    QxRefPtr<QxITexture> createTexture(const QxRefPtr<QxBinaryBuffer>& image, bool flag) override;
    QxRefPtr<QxITexture> createTextureFromPixels(int width, int height, int layout, const unsigned char* pixels,
                                                 unsigned byteCount, bool flag) override;
    QxRefPtr<QxITexture> createColorTexture(const QxColor& color, int width, int height) override;
    QxRefPtr<QxITexture> getLibraryTexture(const std::string& id) override;

private:
    QxEngineImpl* mEngine;
};

} // namespace QxEngine
