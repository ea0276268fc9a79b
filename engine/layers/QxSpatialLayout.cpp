/*
 * Supplies a tag initialisation that leaves the map untouched.
 */
#include "layers/QxSpatialLayout.h"

void QxSpatialLayout::initTags(QxSpatialTagMap&) {}
