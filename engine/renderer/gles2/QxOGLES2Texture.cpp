/*
 * Translates engine pixel formats into GL upload parameters, frames the creation of a GL texture,
 * and later binds it and applies sampler settings. A derived constructor calls checkFormat, begin,
 * its own pixel uploads and then end, in that order. The renderer's record of the 2D texture on
 * each unit ties the steps together: enable writes it, end reads it to undo the binding made by
 * begin, and the destructor clears this texture from it. applySampler changes whatever is bound to
 * the active unit, so enable must have run for this texture first.
 */
#include "renderer/gles2/QxOGLES2Texture.h"

#include "renderer/gles2/QxOGLES2Functions.h"
#include "renderer/gles2/QxOGLES2RenderState.h"
#include "renderer/gles2/QxOGLES2Renderer.h"
#include "textures/QxGraphicsTexture.h"
#include "textures/QxTextureSampler.h"

namespace {

QxOGLES2Renderer& backEnd(QxRenderer* renderer)
{
    return *static_cast<QxOGLES2Renderer*>(renderer);
}

// Sampler filters eSF_Nearest_Nearest to eSF_Linear_Linear as GL minification filters.
const GLenum scMipmapFilters[] = {GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR_MIPMAP_NEAREST,
                                  GL_LINEAR_MIPMAP_LINEAR};

// Gives 0 for a clamp code without a mode here; applySampler then issues no call and GL keeps the
// wrap it had.
GLenum wrapMode(int clamp)
{
    switch (clamp) {
    case QxTextureSampler::eSC_ClampEdge:
        return GL_CLAMP_TO_EDGE;
    case QxTextureSampler::eSC_Repeat:
        return GL_REPEAT;
    default:
        return 0;
    }
}

} // namespace

// On false, out is left as the caller passed it. A new format needs an alignment that divides its
// row size at every width, because the levels are uploaded as tightly packed rows.
bool QxOGLES2Texture::pixelFormat(int format, PixelFormat& out)
{
    switch (format) {
    case QxGraphicsTexture::eRGBA8888:
        out = {GL_RGBA, GL_UNSIGNED_BYTE, 4, 4};
        return true;
    case QxGraphicsTexture::eRGBA4444:
        out = {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2, 2};
        return true;
    case QxGraphicsTexture::eRGBA5551:
        out = {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 2, 2};
        return true;
    case QxGraphicsTexture::eRGB888:
        // Three-byte pixels give rows of any length: 5 pixels take 15 bytes, and an alignment of 4
        // would make GL step 16 bytes per row and skew the image.
        out = {GL_RGB, GL_UNSIGNED_BYTE, 1, 3};
        return true;
    case QxGraphicsTexture::eRGB565:
        out = {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, 2};
        return true;
    case QxGraphicsTexture::eLuminance8:
        out = {GL_LUMINANCE, GL_UNSIGNED_BYTE, 1, 1};
        return true;
    case QxGraphicsTexture::eAlpha8:
        out = {GL_ALPHA, GL_UNSIGNED_BYTE, 1, 1};
        return true;
    case QxGraphicsTexture::eLuminanceAlpha88:
        out = {GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 2, 2};
        return true;
    default:
        return false;
    }
}

QxOGLES2Texture::QxOGLES2Texture(QxRenderer* renderer, const QxGraphicsTexture* texture, unsigned target)
    : QxGraphicsObject(renderer), mTexture(texture), mTarget(target)
{}

QxOGLES2Texture::~QxOGLES2Texture()
{
    // The unit records must drop this object before it dies, since end() on another texture calls
    // getName() through them.
    QxOGLES2Renderer& renderer = backEnd(mRenderer);
    renderer.state().forgetTexture(this);
    renderer.deleteObject(QxOGLES2Renderer::eGLTexture, mName, isContextLost());
}

std::string QxOGLES2Texture::describe() const
{
    const std::string& file = mTexture->getFileName();
    return "Texture " + (file.empty() ? std::string() : "'" + file + "' ") + "of format " +
           std::to_string(mTexture->getFormat()) + ", " + std::to_string(mTexture->getLevelWidth(0)) + " x " +
           std::to_string(mTexture->getLevelHeight(0));
}

bool QxOGLES2Texture::checkFormat(QxOGLES2Renderer& renderer, PixelFormat& format) const
{
    if (pixelFormat(mTexture->getFormat(), format))
        return true;
    renderer.warn(describe() + " is not drawn: OpenGL ES 2 cannot take its pixel format");
    return false;
}

// Binds without updating the unit's record, so each call must be followed by end(), which puts the
// recorded binding back.
void QxOGLES2Texture::begin(QxOGLES2Renderer& renderer, const PixelFormat& format)
{
    const QxOGLES2Functions& gl = renderer.gl();
    gl.glGenTextures(1, &mName);
    QxOGLES2Renderer::countCreated(QxOGLES2Renderer::eGLTexture, mName);
    gl.glBindTexture(mTarget, mName);
    // The unpack alignment is context state, not part of the texture. Skipping the call for 4
    // relies on every other upload leaving it at 4, GL's default, as end() does.
    if (format.mAlignment != 4)
        gl.glPixelStorei(GL_UNPACK_ALIGNMENT, format.mAlignment);
}

void QxOGLES2Texture::end(QxOGLES2Renderer& renderer, const PixelFormat& format, bool generateMipmaps, int levels)
{
    const QxOGLES2Functions& gl = renderer.gl();
    // Has to come after the uploads, because GL builds the smaller levels from level 0 as it
    // stands at this call.
    if (generateMipmaps)
        gl.glGenerateMipmap(mTarget);
    mNoMipmaps = !generateMipmaps && levels == 1;
    // GL's own default minification filter samples mip levels: a texture without them would read black
    // until a sampler chose a filter.
    gl.glTexParameteri(mTarget, GL_TEXTURE_MIN_FILTER, mNoMipmaps ? GL_LINEAR : GL_LINEAR_MIPMAP_LINEAR);
    gl.glTexParameteri(mTarget, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (format.mAlignment != 4)
        gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The texture was made on the active unit: that unit keeps the texture its record says it has.
    const QxOGLES2RenderState& state = renderer.state();
    // Stays 0 for a cube texture: a unit's cube binding is separate from its 2D one, so the
    // recorded 2D texture was not displaced.
    GLuint kept = 0;
    if (mTarget == GL_TEXTURE_2D && QxOGLES2RenderState::isValidUnit(state.mActiveTextureUnit))
        if (const QxOGLES2Texture* recorded = state.mUnitTexture2D[state.mActiveTextureUnit])
            kept = recorded->getName();
    gl.glBindTexture(mTarget, kept);
}

void QxOGLES2Texture::enable(QxRenderer* renderer, int unit)
{
    if (!QxOGLES2RenderState::isValidUnit(unit))
        return;
    QxOGLES2Renderer& backend = backEnd(renderer);
    // The unit is made active before the bind below, which acts on the active unit only.
    backend.activateUnit(unit);
    QxOGLES2RenderState& state = backend.state();
    state.mUnitBound[unit] = true;
    if (mTarget == GL_TEXTURE_2D)
        state.mUnitTexture2D[unit] = this;
    backend.gl().glBindTexture(mTarget, mName);
}

void QxOGLES2Texture::applySampler(QxOGLES2Renderer& renderer, const QxTextureSampler& sampler)
{
    const QxOGLES2Functions& gl = renderer.gl();
    const int filter = sampler.getFilter();
    // The upper bound also keeps the index into scMipmapFilters within its four entries. A code
    // out of range leaves mFilter and GL unchanged.
    if (filter != mFilter && filter >= QxTextureSampler::eSF_None &&
        filter <= QxTextureSampler::eSF_Linear_Linear) {
        mFilter = filter;
        if (filter == QxTextureSampler::eSF_None) {
            gl.glTexParameteri(mTarget, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        } else {
            GLenum min = GL_LINEAR;
            GLenum mag = GL_LINEAR;
            // A mipmap filter on a texture without mip levels would make it incomplete, so only
            // the part within a level counts: eSF_Nearest_Linear becomes GL_NEAREST for both.
            if (mNoMipmaps) {
                const bool nearest = filter == QxTextureSampler::eSF_Nearest ||
                                     filter == QxTextureSampler::eSF_Nearest_Nearest ||
                                     filter == QxTextureSampler::eSF_Nearest_Linear;
                min = mag = nearest ? GL_NEAREST : GL_LINEAR;
            } else if (filter == QxTextureSampler::eSF_Nearest) {
                min = mag = GL_NEAREST;
            } else if (filter != QxTextureSampler::eSF_Linear) {
                // Needs the four mipmap codes to be consecutive and in table order:
                // eSF_Nearest_Nearest takes entry 0, eSF_Linear_Linear entry 3. Magnification
                // stays linear.
                min = scMipmapFilters[filter - QxTextureSampler::eSF_Nearest_Nearest];
            }
            gl.glTexParameteri(mTarget, GL_TEXTURE_MAG_FILTER, mag);
            gl.glTexParameteri(mTarget, GL_TEXTURE_MIN_FILTER, min);
        }
    }
    const int wrapS = sampler.getClamp(0);
    if (wrapS != mWrapS) {
        // Recorded even when wrapMode has no mode for the code, so the same sampler does not come
        // back here each time.
        mWrapS = wrapS;
        if (const GLenum mode = wrapMode(wrapS))
            gl.glTexParameteri(mTarget, GL_TEXTURE_WRAP_S, mode);
    }
    const int wrapT = sampler.getClamp(1);
    if (wrapT != mWrapT) {
        mWrapT = wrapT;
        if (const GLenum mode = wrapMode(wrapT))
            gl.glTexParameteri(mTarget, GL_TEXTURE_WRAP_T, mode);
    }
}
