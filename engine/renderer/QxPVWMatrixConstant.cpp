#include "renderer/QxPVWMatrixConstant.h"

#include "camera/QxCamera2.h"
#include "scene/QxSpatial.h"
#include "scene/QxTransform.h"

QxPVWMatrixConstant::QxPVWMatrixConstant(QxShaderValue* projection, QxShaderValue* view, QxShaderValue* world)
    : QxShaderValue(eCT_Float4x4), mProjection(projection), mView(view), mWorld(world)
{
    mPerDraw = true;
}

void QxPVWMatrixConstant::updateForNode(const QxSpatial* spatial, const QxCamera2* camera)
{
    if (!spatial || !camera)
        return;
    // The camera derives its view matrix lazily; bringing that cache up to date does not change the camera.
    auto* lazyCamera = const_cast<QxCamera2*>(camera);
    const QxMatrix4f product =
        camera->getProjectionMatrix() * lazyCamera->getViewMatrix() * spatial->getWorldTransform().getMatrix();
    setFloats(product.data(), 16);
}
