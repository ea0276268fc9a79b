#pragma once

#include "shadervalues/QxMatrixProductShaderValue.h"

// "GuiVWMatrixConstant": GuiV x W (so the world matrix itself), recomputed before each drawn item.
class QxGuiVWMatrixConstant : public QxMatrixProductShaderValue
{
public:
    QxGuiVWMatrixConstant(QxShaderValue* guiView, QxShaderValue* world)
        : QxMatrixProductShaderValue(guiView, world)
    {}
};
