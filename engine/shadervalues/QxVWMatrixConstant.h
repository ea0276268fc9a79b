#pragma once

#include "shadervalues/QxMatrixProductShaderValue.h"

// "VWMatrixConstant": V x W from the current contents of the view and world constants, recomputed before
// each drawn item (after the node's world constant).
class QxVWMatrixConstant : public QxMatrixProductShaderValue
{
public:
    QxVWMatrixConstant(QxShaderValue* view, QxShaderValue* world) : QxMatrixProductShaderValue(view, world) {}
};
