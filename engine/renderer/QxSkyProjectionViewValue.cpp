#include "renderer/QxSkyProjectionViewValue.h"

#include "camera/QxCamera2.h"
#include "foundation/QxMatrix.h"
#include "renderer/QxSkyViewValue.h"

QxSkyProjectionViewValue::QxSkyProjectionViewValue(bool keepOrientation)
    : QxShaderValue(eCT_Float4x4), mKeepOrientation(keepOrientation)
{
    mPerDraw = true;
}

void QxSkyProjectionViewValue::update(const QxGeometry*, const QxCamera2* camera)
{
    if (!camera)
        return;
    // The camera derives its matrices lazily; bringing those caches up to date does not change it.
    QxCamera2& source = const_cast<QxCamera2&>(*camera);
    const QxMatrix4f product =
        source.getZeroToOneProjectionMatrix() * QxSkyViewValue::skyView(*camera, mKeepOrientation);
    setFloats(product.data(), 16);
}
