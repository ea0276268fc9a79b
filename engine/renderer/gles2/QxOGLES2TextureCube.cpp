/*
 * Checks a cube texture's pixel format, level shapes and buffer size, then uploads its faces to
 * OpenGL ES 2. The constructor does the whole job in two phases: validation of each level and
 * face, which may warn and return, then the glTexImage2D calls between begin and end. Both phases
 * find their pixels through the same faceOffset lambda, so the ranges checked are the ranges read.
 */
#include "renderer/gles2/QxOGLES2TextureCube.h"

#include "renderer/gles2/QxOGLES2Functions.h"
#include "renderer/gles2/QxOGLES2Renderer.h"
#include "textures/QxTextureCube.h"

#include <cstdint>

QxOGLES2TextureCube::QxOGLES2TextureCube(QxRenderer* renderer, const QxTextureCube* texture)
    : QxOGLES2Texture(renderer, texture, GL_TEXTURE_CUBE_MAP)
{
    QxOGLES2Renderer& backend = *static_cast<QxOGLES2Renderer*>(renderer);
    PixelFormat format;
    if (!checkFormat(backend, format))
        return;
    const int levels = texture->getLevelCount();
    const QxDataBuffer* data = texture->getData();
    const unsigned char* start = data ? data->getData() : nullptr;
    // A missing buffer counts as 0 bytes, so the fit test below turns it down before start is
    // used.
    const int64_t available = start ? static_cast<int64_t>(data->getSize()) : 0;
    if (levels < 1) {
        backend.warn(describe() + " is not drawn: it has no pixel levels");
        return;
    }
    // Face f of a level starts f sixths into the pixels, at the level's offset (as QxTextureCube lays it out).
    auto faceOffset = [&](int face, int level) {
        // With getSize() 120 and a level offset of 16, face 2 starts at 2 * 120 / 6 + 16 = 56.
        return static_cast<int64_t>(face) * texture->getSize() / 6 + texture->getLevelOffset(level);
    };
    for (int level = 0; level < levels; ++level) {
        const int width = texture->getLevelWidth(level);
        const int height = texture->getLevelHeight(level);
        if (width < 1 || height % 6 != 0 || height / 6 != width) {
            backend.warn(describe() + " is not drawn: level " + std::to_string(level) +
                         " is not six square faces one above the other");
            return;
        }
        const int64_t faceBytes = static_cast<int64_t>(width) * width * format.mBytesPerPixel;
        for (int face = 0; face < 6; ++face) {
            if (faceOffset(face, level) < 0 || faceOffset(face, level) + faceBytes > available) {
                backend.warn(describe() + " is not drawn: face " + std::to_string(face) + " of level " +
                             std::to_string(level) + " does not fit its pixel buffer");
                return;
            }
        }
    }

    // OpenGL ES 2 has mip levels only for power-of-two sizes.
    const bool mipmaps = texture->isAutoMipmap() && isPowerOfTwo(texture->getLevelWidth(0));
    const QxOGLES2Functions& gl = backend.gl();
    begin(backend, format);
    for (int face = 0; face < 6; ++face) {
        for (int level = levels - 1; level >= 0; --level) {
            const int side = texture->getLevelWidth(level);
            // The six face targets have consecutive GL values, +X first, so adding the face number
            // picks the target. ES 2 requires the internal format to equal the format, hence
            // mFormat twice.
            gl.glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, level, static_cast<GLint>(format.mFormat), side,
                            side, 0, format.mFormat, format.mType, start + faceOffset(face, level));
        }
    }
    end(backend, format, mipmaps, levels);
}
