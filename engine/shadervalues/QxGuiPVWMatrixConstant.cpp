/*
 * Multiplies the three factors' current contents, so projection, GUI view and world must be up to
 * date before this runs.
 */
#include "shadervalues/QxGuiPVWMatrixConstant.h"

#include "foundation/QxMatrix.h"

#include <algorithm>

QxGuiPVWMatrixConstant::QxGuiPVWMatrixConstant(QxShaderValue* projection, QxShaderValue* guiView,
                                               QxShaderValue* world)
    : QxShaderValue(eCT_Float4x4), mProjection(projection), mGuiView(guiView), mWorld(world)
{
    mPerDraw = true;
}

void QxGuiPVWMatrixConstant::update(const QxGeometry*, const QxRenderCamera*)
{
    const QxShaderValue* factors[] = {mProjection.get(), mGuiView.get(), mWorld.get()};
    // Starts as the identity, so the loop yields P, then P x GuiV, then P x GuiV x W.
    QxMatrix4f product;
    bool complete = true;
    for (const QxShaderValue* factor : factors) {
        if (!factor || factor->getKind() != eCT_Float4x4) {
            complete = false;
            break;
        }
        product = product * QxMatrix4f(factor->getFloats());
    }
    // The result is stored only once every factor has passed, so a partial product never reaches
    // the contents.
    if (complete)
        std::copy(product.data(), product.data() + 16, getFloats());
    incrementVersion();
}
