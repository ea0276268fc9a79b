/*
 * By default a layout takes no tags from the map.
 */
#include "layerdata/QxSpatialLayout.h"

void QxSpatialLayout::initTags(QxSpatialTagMap&) {}
