#pragma once

#include "shadervalues/QxShaderValue.h"

// "GuiVMatrixConstant": the identity, the view of screen-space drawing.
class QxGuiVMatrixConstant : public QxShaderValue
{
public:
    QxGuiVMatrixConstant();

    void update(const QxGeometry* geometry, const QxRenderCamera* camera) override;
};
