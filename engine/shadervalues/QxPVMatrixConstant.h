#pragma once

#include "shadervalues/QxMatrixProductShaderValue.h"

// "PVMatrixConstant": P x V from the current contents of the projection and view constants. Camera-only: the
// constant table refreshes it once per frame after P and V, and the viewer at once after a perspective
// change; it is not recomputed while drawing.
class QxPVMatrixConstant : public QxMatrixProductShaderValue
{
public:
    QxPVMatrixConstant(QxShaderValue* projection, QxShaderValue* view)
        : QxMatrixProductShaderValue(projection, view)
    {
        mPerDraw = false;
    }
};
