#pragma once

#include "shadervalues/QxShaderValue.h"

// "InverseWMatrixConstant": the inverse of the drawn node's world matrix, taken as an affine transform;
// recomputed before the items of a node are drawn.
class QxInverseWMatrixConstant : public QxShaderValue
{
public:
    QxInverseWMatrixConstant();

    // NaNs throughout when the world's upper 3x3 part is singular. A null node changes nothing.
    void updateForNode(const QxRenderNode* node, const QxRenderCamera* camera) override;
};
