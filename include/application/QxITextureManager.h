#pragma once

#include "foundation/QxReferenced.h"

#include <string>

namespace QxEngine {
class QxBinaryBuffer;
class QxITexture;
struct QxColor;
} // namespace QxEngine

// Turns pictures the host has in memory into engine textures. The engine object owns the one manager it
// hands out; the host may keep the pointer as long as the engine lives. Main thread only.
class QxITextureManager
{
public:
    // Pixel layouts of createTextureFromPixels.
    enum PixelLayout
    {
        eRGB = 0,
        eRGBA = 1
    };

    virtual ~QxITextureManager() = default;

    // A texture decoded from PNG or JPEG bytes; null for a null or empty buffer. Bytes that are no such
    // picture give a texture of size 0 x 0, not null. The flag is accepted for the host's sake and unused.
    virtual QxEngine::QxRefPtr<QxEngine::QxITexture>
    createTexture(const QxEngine::QxRefPtr<QxEngine::QxBinaryBuffer>& image, bool flag) = 0;
    // A width x height texture of raw pixels, bottom row first as textures keep them, 3 bytes a pixel for eRGB and
    // 4 for eRGBA. Null for another layout, a size an image may not have, null pixels, or fewer than width x
    // height x bytes-per-pixel bytes; bytes beyond that are ignored. The pixels are copied.
    virtual QxEngine::QxRefPtr<QxEngine::QxITexture> createTextureFromPixels(int width, int height, int layout,
                                                                             const unsigned char* pixels,
                                                                             unsigned byteCount, bool flag) = 0;
    // A width x height RGBA texture of one colour, each component x 255 truncated towards zero.
    virtual QxEngine::QxRefPtr<QxEngine::QxITexture> createColorTexture(const QxEngine::QxColor& color, int width,
                                                                        int height) = 0;
    // The configuration's texture of that id, shared with the configuration; null for an id it lacks.
    virtual QxEngine::QxRefPtr<QxEngine::QxITexture> getLibraryTexture(const std::string& id) = 0;
};
