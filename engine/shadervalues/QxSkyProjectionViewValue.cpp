#include "shadervalues/QxSkyProjectionViewValue.h"

#include "foundation/QxMatrix.h"
#include "renderer/QxRenderCamera.h"
#include "shadervalues/QxSkyViewValue.h"

QxSkyProjectionViewValue::QxSkyProjectionViewValue(bool keepOrientation)
    : QxShaderValue(eCT_Float4x4), mKeepOrientation(keepOrientation)
{
    mPerDraw = true;
}

void QxSkyProjectionViewValue::update(const QxGeometry*, const QxRenderCamera* camera)
{
    if (!camera)
        return;
    // The camera derives its matrices lazily; bringing those caches up to date does not change it.
    QxRenderCamera& source = const_cast<QxRenderCamera&>(*camera);
    const QxMatrix4f product =
        source.getZeroToOneProjectionMatrix() * QxSkyViewValue::skyView(*camera, mKeepOrientation);
    setFloats(product.data(), 16);
}
