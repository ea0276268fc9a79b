#pragma once

#include "shadervalues/QxShaderValue.h"

// The shader constant "WMatrixConstant": the world matrix of the node being drawn, refreshed by the
// renderer before the node's items are drawn.
class QxWorldMatrixConstant : public QxShaderValue
{
public:
    QxWorldMatrixConstant();

    // Copies the node's world transform matrix (the local transform, or the identity, when it has no world
    // transform) and increments the version, changed or not. A null node changes nothing.
    void updateForNode(const QxRenderNode* node, const QxRenderCamera* camera) override;
};
