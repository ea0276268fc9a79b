#include "shadervalues/QxSkyViewValue.h"

#include "foundation/QxMatrix.h"
#include "renderer/QxRenderCamera.h"

#include <cmath>
#include <numbers>

QxSkyViewValue::QxSkyViewValue(bool keepOrientation)
    : QxShaderValue(eCT_Float4x4), mKeepOrientation(keepOrientation)
{
    mPerDraw = true;
}

void QxSkyViewValue::update(const QxGeometry*, const QxRenderCamera* camera)
{
    if (camera)
        setFloats(skyView(*camera, mKeepOrientation).data(), 16);
}

QxMatrix4f QxSkyViewValue::skyView(const QxRenderCamera& camera, bool keepOrientation)
{
    // The camera derives its view lazily; bringing that cache up to date does not change the camera.
    QxMatrix4f view = const_cast<QxRenderCamera&>(camera).getViewMatrix();
    view(0, 3) = view(1, 3) = view(2, 3) = 0.0f;
    if (keepOrientation)
        return view;
    // The single-precision half turn, as the face textures were made for.
    const float s = std::sin(std::numbers::pi_v<float>);
    const float c = std::cos(std::numbers::pi_v<float>);
    QxMatrix4f halfTurn;
    halfTurn(1, 1) = c;
    halfTurn(2, 1) = -s;
    halfTurn(1, 2) = s;
    halfTurn(2, 2) = c;
    return view * halfTurn;
}
