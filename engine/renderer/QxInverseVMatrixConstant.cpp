#include "renderer/QxInverseVMatrixConstant.h"

#include "camera/QxCamera2.h"

QxInverseVMatrixConstant::QxInverseVMatrixConstant() : QxShaderValue(eCT_Float4x4)
{
    mPerDraw = true;
}

void QxInverseVMatrixConstant::update(const QxGeometry*, const QxCamera2* camera)
{
    // The camera derives its view matrix lazily; bringing that cache up to date does not change the camera.
    if (camera)
        setFloats(const_cast<QxCamera2*>(camera)->getViewMatrix().inverse().data(), 16);
}
