/*
 * Copies a spatial's world matrix into a per-draw shader value and raises its version; without a
 * spatial both stay as they were.
 */
#include "renderer/QxWorldMatrixConstant.h"

#include "scene/QxSpatial.h"
#include "scene/QxTransform.h"

#include <cstring>

QxWorldMatrixConstant::QxWorldMatrixConstant() : QxShaderValue(eCT_Float4x4)
{
    mPerDraw = true;
}

void QxWorldMatrixConstant::updateForNode(const QxSpatial* spatial, const QxCamera2*)
{
    if (!spatial)
        return;
    std::memcpy(getData(), spatial->getWorldTransform().getMatrix().data(), getByteSize());
    incrementVersion();
}
