/*
 * Overrides only the per-node update, so the inverse follows the node being drawn, not the camera.
 */
#include "shadervalues/QxInverseWMatrixConstant.h"

#include "renderer/QxRenderNode.h"

QxInverseWMatrixConstant::QxInverseWMatrixConstant() : QxShaderValue(eCT_Float4x4)
{
    mPerDraw = true;
}

void QxInverseWMatrixConstant::updateForNode(const QxRenderNode* node, const QxRenderCamera*)
{
    if (node)
        setFloats(node->getDrawWorldMatrix().inverse().data(), 16);
}
