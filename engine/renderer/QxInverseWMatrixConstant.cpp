/*
 * Supplies the inverse of a node's world matrix as sixteen floats; without a node the previous
 * value stays.
 */
#include "renderer/QxInverseWMatrixConstant.h"

#include "scene/QxSpatial.h"
#include "scene/QxTransform.h"

QxInverseWMatrixConstant::QxInverseWMatrixConstant() : QxShaderValue(eCT_Float4x4)
{
    mPerDraw = true;
}

void QxInverseWMatrixConstant::updateForNode(const QxSpatial* spatial, const QxCamera2*)
{
    if (spatial)
        setFloats(spatial->getWorldTransform().getMatrix().inverse().data(), 16);
}
