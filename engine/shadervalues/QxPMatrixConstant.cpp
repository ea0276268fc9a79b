/*
 * Mirrors the camera's projection matrix; products that read this constant must be updated after
 * it.
 */
#include "shadervalues/QxPMatrixConstant.h"

#include "renderer/QxRenderCamera.h"

QxPMatrixConstant::QxPMatrixConstant() : QxShaderValue(eCT_Float4x4) {}

void QxPMatrixConstant::update(const QxGeometry*, const QxRenderCamera* camera)
{
    if (camera)
        setFloats(camera->getProjectionMatrix().data(), 16);
}
