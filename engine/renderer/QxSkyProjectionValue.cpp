/*
 * Gives shaders a projection whose near plane is 0.1 and far plane 1. Without a camera, or with a
 * near distance of zero, the previous value stays.
 */
#include "renderer/QxSkyProjectionValue.h"

#include "camera/QxCamera2.h"

QxSkyProjectionValue::QxSkyProjectionValue() : QxShaderValue(eCT_Float4x4)
{
    mPerDraw = true;
}

void QxSkyProjectionValue::update(const QxGeometry*, const QxCamera2* camera)
{
    if (!camera)
        return;
    const QxCamera2::Frustum& frustum = camera->getFrustum();
    if (frustum[QxCamera2::eNear] == 0.0f)
        return;
    // With near 0.5 the scale is 0.2, so a top of 0.25 becomes 0.05 and keeps its ratio to the
    // near distance.
    const float scale = 0.1f / frustum[QxCamera2::eNear];
    QxCamera2 sky(true);
    sky.setFrustum(0.1f, 1.0f, frustum[QxCamera2::eBottom] * scale, frustum[QxCamera2::eTop] * scale,
                   frustum[QxCamera2::eLeft] * scale, frustum[QxCamera2::eRight] * scale);
    setFloats(sky.getProjectionMatrix().data(), 16);
    incrementVersion();
}
