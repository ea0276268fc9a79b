/*
 * Checks an engine 2D texture's format and pixel buffer and, if both pass, uploads its levels, all
 * within the constructor. Every check precedes begin(), so a refused texture creates no GL object
 * and changes no GL state.
 */
#include "renderer/gles2/QxOGLES2Texture2D.h"

#include "renderer/gles2/QxOGLES2Functions.h"
#include "renderer/gles2/QxOGLES2Renderer.h"
#include "textures/QxTexture2D.h"

#include <cstdint>

QxOGLES2Texture2D::QxOGLES2Texture2D(QxRenderer* renderer, const QxTexture2D* texture)
    : QxOGLES2Texture(renderer, texture, GL_TEXTURE_2D)
{
    QxOGLES2Renderer& backend = *static_cast<QxOGLES2Renderer*>(renderer);
    PixelFormat format;
    if (!checkFormat(backend, format))
        return;
    const int levels = texture->getLevelCount();
    const QxDataBuffer* data = texture->getData();
    // Without pixels this is 0, so the first level fails the check below and the texture is
    // refused.
    const int64_t available = data && data->getData() ? static_cast<int64_t>(data->getSize()) : 0;
    if (levels < 1) {
        backend.warn(describe() + " is not drawn: it has no pixel levels");
        return;
    }
    for (int level = 0; level < levels; ++level) {
        const int64_t width = texture->getLevelWidth(level);
        const int64_t height = texture->getLevelHeight(level);
        // Worked out in 64 bits: 32768 x 32768 pixels of 4 bytes already exceed a 32-bit int. A 32
        // x 32 RGBA8888 level at offset 16384 ends at 20480.
        const int64_t end = texture->getLevelOffset(level) + width * height * format.mBytesPerPixel;
        if (width < 1 || height < 1 || texture->getLevelOffset(level) < 0 || end > available) {
            backend.warn(describe() + " is not drawn: level " + std::to_string(level) +
                         " does not fit its pixel buffer");
            return;
        }
    }

    const bool mipmaps = texture->isAutoMipmap() && isPowerOfTwo(texture->getLevelWidth(0)) &&
                         isPowerOfTwo(texture->getLevelHeight(0));
    const QxOGLES2Functions& gl = backend.gl();
    begin(backend, format);
    // ES 2 requires the internal format to equal the pixel format, hence mFormat twice.
    for (int level = levels - 1; level >= 0; --level)
        gl.glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(format.mFormat), texture->getLevelWidth(level),
                        texture->getLevelHeight(level), 0, format.mFormat, format.mType,
                        texture->getLevelData(level));
    end(backend, format, mipmaps, levels);
}
