/*
 * Empty default hooks, so that a mode overrides just the ones it needs.
 */
#include "modes/QxModeHandler.h"

namespace QxEngine {

void QxModeHandler::activate(void* /*argument*/) {}

void QxModeHandler::deactivate() {}

void QxModeHandler::preRender() {}

} // namespace QxEngine
