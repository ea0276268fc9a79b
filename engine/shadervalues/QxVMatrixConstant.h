#pragma once

#include "shadervalues/QxShaderValue.h"

// "VMatrixConstant": the camera's view matrix (world to eye), refreshed once per frame by the constant table.
class QxVMatrixConstant : public QxShaderValue
{
public:
    QxVMatrixConstant();

    // Copies the camera's view matrix and increments the version; a null camera changes nothing.
    void update(const QxGeometry* geometry, const QxRenderCamera* camera) override;
};
