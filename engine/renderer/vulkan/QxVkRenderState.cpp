/*
 * Keeps track of the texture on each unit, ignoring units out of range and comparing texture
 * pointers without following them.
 */
#include "renderer/vulkan/QxVkRenderState.h"

bool QxVkRenderState::isTextureUnitBound(int unit) const
{
    return isValidTextureUnit(unit) && mTextureUnits[unit].mTexture != nullptr;
}

void QxVkRenderState::bindTexture(int unit, const QxVkTexture* texture, TextureKind kind)
{
    if (isValidTextureUnit(unit))
        mTextureUnits[unit] = {texture, kind};
}

void QxVkRenderState::clearTextureUnit(int unit)
{
    if (isValidTextureUnit(unit))
        mTextureUnits[unit] = TextureUnit();
}

void QxVkRenderState::forgetTexture(const QxVkTexture* texture)
{
    // The loop runs on after a match, since one texture may sit on several units.
    for (TextureUnit& unit : mTextureUnits) {
        if (unit.mTexture == texture)
            unit = TextureUnit();
    }
}
