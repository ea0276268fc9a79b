#pragma once

#include "foundation/QxRefPtr.h"
#include "shadervalues/QxShaderValue.h"

// "PVWMatrixConstant": P x V x W computed directly from the camera's projection and view and the drawn
// node's world matrix, before the items of a node are drawn. It keeps the P, V and W constants it was made
// with alive but does not read them.
class QxPVWMatrixConstant : public QxShaderValue
{
public:
    QxPVWMatrixConstant(QxShaderValue* projection, QxShaderValue* view, QxShaderValue* world);

    // A null node or camera changes nothing.
    void updateForNode(const QxRenderNode* node, const QxRenderCamera* camera) override;

private:
    QxRefPtr<QxShaderValue> mProjection;
    QxRefPtr<QxShaderValue> mView;
    QxRefPtr<QxShaderValue> mWorld;
};
