/*
 * Answers and clears the per-unit texture records, keeping flag and pointer in step.
 */
#include "renderer/gles2/QxOGLES2RenderState.h"

bool QxOGLES2RenderState::isTextureUnitBound(int unit) const
{
    return isValidUnit(unit) && mUnitBound[unit];
}

void QxOGLES2RenderState::forgetUnit(int unit)
{
    // An invalid unit is ignored, which keeps the array writes in range.
    if (!isValidUnit(unit))
        return;
    mUnitBound[unit] = false;
    mUnitTexture2D[unit] = nullptr;
}

void QxOGLES2RenderState::forgetTexture(const QxOGLES2Texture* texture)
{
    for (int unit = 0; unit < mscUnits; ++unit)
        if (mUnitTexture2D[unit] == texture)
            forgetUnit(unit);
}
