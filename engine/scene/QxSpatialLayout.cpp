/*
 * A plain layout adds no tags to the map given.
 */
#include "scene/QxSpatialLayout.h"

void QxSpatialLayout::initTags(QxSpatialTagMap&) {}
