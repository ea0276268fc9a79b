#pragma once

#include "shadervalues/QxShaderValue.h"

// "InverseVMatrixConstant": the inverse of the camera's view matrix (eye to world), taken as an affine
// transform; recomputed before each drawn item and once per frame.
class QxInverseVMatrixConstant : public QxShaderValue
{
public:
    QxInverseVMatrixConstant();

    // NaNs throughout when the view's upper 3x3 part is singular. A null camera changes nothing.
    void update(const QxGeometry* geometry, const QxRenderCamera* camera) override;
};
