/*
 * Multiplies the current bytes of two other values, so both factors must be updated before the
 * product.
 */
#include "shadervalues/QxMatrixProductShaderValue.h"

#include "foundation/QxMatrix.h"

#include <algorithm>
#include <cstring>

QxMatrixProductShaderValue::QxMatrixProductShaderValue(QxShaderValue* left, QxShaderValue* right)
    : QxShaderValue(eCT_Float4x4), mLeft(left), mRight(right)
{
    mPerDraw = true;
}

void QxMatrixProductShaderValue::update(const QxGeometry*, const QxRenderCamera*)
{
    const int matrixBytes = static_cast<int>(sizeof(QxMatrix4f));
    // The size check guarantees that each copy below finds a full 16 floats in its factor.
    if (mLeft && mRight && mLeft->getByteSize() == matrixBytes && mRight->getByteSize() == matrixBytes) {
        float l[16], r[16];
        std::memcpy(l, mLeft->getData(), sizeof l);
        std::memcpy(r, mRight->getData(), sizeof r);
        QxMatrix4f product = QxMatrix4f(l) * QxMatrix4f(r);
        std::memcpy(getData(), product.data(), std::min(getByteSize(), matrixBytes));
    }
    // The product was copied in as raw bytes, so the version is moved explicitly here.
    incrementVersion();
}
