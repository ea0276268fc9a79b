/*
 * Gives bins that have nothing to drop a reset that does nothing.
 */
#include "renderbins/QxRenderBin.h"

QxRenderBin::~QxRenderBin() = default;

void QxRenderBin::reset() {}
