/*
 * Ties a node to its layer through a plain pointer, which clone copies, so a clone names the same
 * layer.
 */
#include "layers/QxLayerContext.h"

QxLayerContext::QxLayerContext(QxLayer* layer) : QxSpatialContext(), mLayer(layer) {}

QxSpatialContext* QxLayerContext::clone() const
{
    return new QxLayerContext(mLayer);
}

void QxLayerContext::install(QxSpatial*, const QxSpatialTag&) {}

void QxLayerContext::uninstall(QxSpatial*) {}
