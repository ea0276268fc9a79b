#pragma once

#include "renderer/gles2/QxOGLES2Texture.h"

class QxTexture2D;

// A 2D texture for OpenGL ES 2, uploaded once with all its levels. Mip levels are generated when the texture
// asks for them and both sides of level 0 are powers of two.
class QxOGLES2Texture2D : public QxOGLES2Texture
{
public:
    // Main thread: the pixels it reads are published there whole. Formats GL cannot take, and levels that do not
    // fit the pixel buffer, give no GL texture, with a warning.
    QxOGLES2Texture2D(QxRenderer* renderer, const QxTexture2D* texture);
};
