/*
 * Copies the camera's 16 projection floats into the shader value; without a camera, the previous
 * floats stay.
 */
#include "renderer/QxPMatrixConstant.h"

#include "camera/QxCamera2.h"

QxPMatrixConstant::QxPMatrixConstant() : QxShaderValue(eCT_Float4x4) {}

void QxPMatrixConstant::update(const QxGeometry*, const QxCamera2* camera)
{
    if (camera)
        setFloats(camera->getProjectionMatrix().data(), 16);
}
