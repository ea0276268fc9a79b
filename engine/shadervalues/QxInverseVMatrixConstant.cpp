#include "shadervalues/QxInverseVMatrixConstant.h"

#include "renderer/QxRenderCamera.h"

QxInverseVMatrixConstant::QxInverseVMatrixConstant() : QxShaderValue(eCT_Float4x4)
{
    mPerDraw = true;
}

void QxInverseVMatrixConstant::update(const QxGeometry*, const QxRenderCamera* camera)
{
    // The camera derives its view matrix lazily; bringing that cache up to date does not change the camera.
    if (camera)
        setFloats(const_cast<QxRenderCamera*>(camera)->getViewMatrix().inverse().data(), 16);
}
