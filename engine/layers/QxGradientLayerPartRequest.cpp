/*
 * Finishes a gradient layer's part as a simple part first, then binds spots to its content.
 */
#include "layers/QxGradientLayerPartRequest.h"

#include "layers/QxGradientLayer.h"
#include "scene/QxSpatial.h"

QxGradientLayerPartRequest::QxGradientLayerPartRequest(QxGradientLayer* layer, QxSpatial* tileNode, int partId)
    : QxSimpleLayerPartRequest(layer, tileNode, partId, eGradientPart, "gradient_"), mGradientLayer(layer)
{}

QxGradientLayerPartRequest::~QxGradientLayerPartRequest() = default;

void QxGradientLayerPartRequest::complete()
{
    QxSimpleLayerPartRequest::complete();
    // Checked after the base call, so a part cancelled by then does not get its drawables bound.
    if (isCancelled())
        return;
    if (QxRefPtr<QxSpatial> content = getContent())
        mGradientLayer->bindSpots(*content);
}
