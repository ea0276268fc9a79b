#pragma once

#include "foundation/QxRefPtr.h"
#include "shadervalues/QxShaderValue.h"

// A 4x4 matrix value that is the product left x right of two other matrix values (right applied first
// to points), recomputed by the renderer before each use.
class QxMatrixProductShaderValue : public QxShaderValue
{
public:
    QxMatrixProductShaderValue(QxShaderValue* left, QxShaderValue* right);

    // Reads both factors' current contents and increments the version. A factor that is missing or not a
    // 4x4 matrix leaves the contents as they were (the version still moves).
    void update(const QxGeometry* geometry, const QxRenderCamera* camera) override;

    QxShaderValue* getLeft() const { return mLeft.get(); }
    QxShaderValue* getRight() const { return mRight.get(); }

private:
    QxRefPtr<QxShaderValue> mLeft;
    QxRefPtr<QxShaderValue> mRight;
};
