#pragma once

#include "foundation/QxRefPtr.h"
#include "shadervalues/QxShaderValue.h"

// "GuiPVWMatrixConstant": P x GuiV x W from the current contents of the three constants, recomputed before
// each drawn item.
class QxGuiPVWMatrixConstant : public QxShaderValue
{
public:
    QxGuiPVWMatrixConstant(QxShaderValue* projection, QxShaderValue* guiView, QxShaderValue* world);

    // Increments the version; a factor that is missing or not a 4x4 matrix leaves the contents as they were.
    void update(const QxGeometry* geometry, const QxRenderCamera* camera) override;

private:
    QxRefPtr<QxShaderValue> mProjection;
    QxRefPtr<QxShaderValue> mGuiView;
    QxRefPtr<QxShaderValue> mWorld;
};
