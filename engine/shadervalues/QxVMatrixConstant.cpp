#include "shadervalues/QxVMatrixConstant.h"

#include "renderer/QxRenderCamera.h"

QxVMatrixConstant::QxVMatrixConstant() : QxShaderValue(eCT_Float4x4) {}

void QxVMatrixConstant::update(const QxGeometry*, const QxRenderCamera* camera)
{
    // The camera derives its view matrix lazily; bringing that cache up to date does not change the camera.
    if (camera)
        setFloats(const_cast<QxRenderCamera*>(camera)->getViewMatrix().data(), 16);
}
