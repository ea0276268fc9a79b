/*
 * Carries a drawable's four origin values as a context; a clone repeats them, and attaching or
 * detaching does no work on the drawable.
 */
#include "layerdata/QxSpatialReferenceContext.h"

QxSpatialReferenceContext::QxSpatialReferenceContext(uint32_t layerTag, uint32_t partId, uint32_t index,
                                                     int32_t extra)
    : mLayerTag(layerTag), mPartId(partId), mIndex(index), mExtra(extra)
{}

QxSpatialContext* QxSpatialReferenceContext::clone() const
{
    return new QxSpatialReferenceContext(mLayerTag, mPartId, mIndex, mExtra);
}

void QxSpatialReferenceContext::install(QxSpatial*, const QxSpatialTag&) {}

void QxSpatialReferenceContext::uninstall(QxSpatial*) {}
