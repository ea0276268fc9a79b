/*
 * Rewrites the identity at each update, with a default-constructed matrix as its source.
 */
#include "shadervalues/QxGuiVMatrixConstant.h"

#include "foundation/QxMatrix.h"

QxGuiVMatrixConstant::QxGuiVMatrixConstant() : QxShaderValue(eCT_Float4x4) {}

void QxGuiVMatrixConstant::update(const QxGeometry*, const QxRenderCamera*)
{
    setFloats(QxMatrix4f().data(), 16);
}
