#pragma once

#include "renderer/gles2/QxOGLES2Texture.h"

class QxTextureCube;

// A cube texture for OpenGL ES 2: each level of the engine texture holds the six square faces one above the
// other (+X, -X, +Y, -Y, +Z, -Z), uploaded to the six face targets. Mip levels are generated when the texture
// asks for them and the face size is a power of two.
class QxOGLES2TextureCube : public QxOGLES2Texture
{
public:
    // Main thread: the pixels it reads are published there whole. Formats GL cannot take, faces that are not
    // square and levels that do not fit the pixel buffer give no GL texture, with a warning.
    QxOGLES2TextureCube(QxRenderer* renderer, const QxTextureCube* texture);
};
