#include "shadervalues/QxPVWMatrixConstant.h"

#include "renderer/QxRenderCamera.h"
#include "renderer/QxRenderNode.h"

QxPVWMatrixConstant::QxPVWMatrixConstant(QxShaderValue* projection, QxShaderValue* view, QxShaderValue* world)
    : QxShaderValue(eCT_Float4x4), mProjection(projection), mView(view), mWorld(world)
{
    mPerDraw = true;
}

void QxPVWMatrixConstant::updateForNode(const QxRenderNode* node, const QxRenderCamera* camera)
{
    if (!node || !camera)
        return;
    // The camera derives its view matrix lazily; bringing that cache up to date does not change the camera.
    auto* lazyCamera = const_cast<QxRenderCamera*>(camera);
    const QxMatrix4f product =
        camera->getProjectionMatrix() * lazyCamera->getViewMatrix() * node->getDrawWorldMatrix();
    setFloats(product.data(), 16);
}
