/*
 * Copies the drawn node's world matrix into a 4x4 uniform.
 */
#include "shadervalues/QxWorldMatrixConstant.h"

#include "renderer/QxRenderNode.h"

#include <cstring>

QxWorldMatrixConstant::QxWorldMatrixConstant() : QxShaderValue(eCT_Float4x4)
{
    mPerDraw = true;
}

void QxWorldMatrixConstant::updateForNode(const QxRenderNode* node, const QxRenderCamera*)
{
    if (!node)
        return;
    // memcpy bypasses setFloats, so the version has to be raised separately.
    std::memcpy(getData(), node->getDrawWorldMatrix().data(), getByteSize());
    incrementVersion();
}
