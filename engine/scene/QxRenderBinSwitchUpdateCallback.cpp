/*
 * Picks one of two render bins for a node from a shader value on each update, and reports a change
 * only when the bin differs from the current one.
 */
#include "scene/QxRenderBinSwitchUpdateCallback.h"

#include "renderbins/QxRenderBin.h"
#include "renderbins/QxRenderContext.h"
#include "scene/QxUpdateVisitor.h"
#include "shadervalues/QxShaderValue.h"

QxRenderBinSwitchUpdateCallback::QxRenderBinSwitchUpdateCallback(QxShaderValue* value, float threshold,
                                                                 QxRenderBin* transparentBin,
                                                                 QxRenderBin* opaqueBin)
    : mValue(value), mThreshold(threshold), mTransparentBin(transparentBin), mOpaqueBin(opaqueBin)
{}

QxRenderBinSwitchUpdateCallback::~QxRenderBinSwitchUpdateCallback() = default;

void QxRenderBinSwitchUpdateCallback::notifyUpdateBound(QxSpatial::CallbackType, QxSpatial*, QxNodeVisitor*) {}

void QxRenderBinSwitchUpdateCallback::notifyUpdate(QxSpatial::CallbackType type, QxSpatial* spatial,
                                                   QxUpdateVisitor* visitor)
{
    // The kind is checked before the first float is read below.
    if (type != QxSpatial::eUpdateCallback || !spatial || !mValue ||
        mValue->getKind() != QxShaderValue::eCT_Float1)
        return;
    // With a threshold of 0.5, a value of 0.5 gives the transparent bin and 0.6 the opaque one.
    QxRenderBin* bin = mValue->getFloats()[0] > mThreshold ? mOpaqueBin.get() : mTransparentBin.get();
    QxRenderContext* context = spatial->editRenderContext();
    // An unchanged bin ends here, so steady frames neither mark the context dirty nor flag the
    // visitor.
    if (context->getRenderBin() == bin)
        return;
    context->setRenderBin(bin);
    // The cull sorts drawables into bins: it must run again.
    spatial->setContextDirty(true);
    if (visitor)
        visitor->setChanged();
}
