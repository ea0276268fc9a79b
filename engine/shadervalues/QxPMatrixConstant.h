#pragma once

#include "shadervalues/QxShaderValue.h"

// "PMatrixConstant": the camera's projection matrix, refreshed once per frame by the constant table and at
// once when the viewer changes the perspective.
class QxPMatrixConstant : public QxShaderValue
{
public:
    QxPMatrixConstant();

    // Copies the camera's projection and increments the version; a null camera changes nothing.
    void update(const QxGeometry* geometry, const QxRenderCamera* camera) override;
};
