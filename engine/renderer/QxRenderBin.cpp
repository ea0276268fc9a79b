/*
 * Default bin behaviour: reset does nothing, so a bin that stores items overrides it.
 */
#include "renderer/QxRenderBin.h"

QxRenderBin::~QxRenderBin() = default;

void QxRenderBin::reset() {}
