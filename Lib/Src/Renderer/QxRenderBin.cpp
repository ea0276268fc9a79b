/*
 * The base holds no items, so its reset does nothing.
 */
#include "Renderer/QxRenderBin.h"

QxRenderBin::~QxRenderBin() = default;

void QxRenderBin::reset() {}
