#include "shadervalues/QxSkyProjectionValue.h"

#include "renderer/QxRenderCamera.h"

QxSkyProjectionValue::QxSkyProjectionValue() : QxShaderValue(eCT_Float4x4)
{
    mPerDraw = true;
}

void QxSkyProjectionValue::update(const QxGeometry*, const QxRenderCamera* camera)
{
    if (!camera)
        return;
    // The camera's field of view between planes at 0.1 and 1: the sky cube is drawn around the eye.
    QxMatrix4f projection;
    if (!camera->getFieldOfViewProjection(0.1f, 1.0f, projection))
        return;
    setFloats(projection.data(), 16);
    incrementVersion();
}
