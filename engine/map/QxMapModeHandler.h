#pragma once

#include "modes/QxModeHandler.h"

// The map's mode: the venue is drawn flat-lit and without fog, and the first manipulator drives the
// camera. The map module makes it with its engine context, registers it as "mapMode" and makes it current.
// The mode hooks that other places call enter, leave and onFrame are the base's activate, deactivate and
// preRender: one set of functions under two names.
class QxMapModeHandler : public QxEngine::QxModeHandler
{
public:
    explicit QxMapModeHandler(QxEngine::QxIEngineContext* context) : QxModeHandler(context) {}

    // Switches the viewer's fog off, then its lighting, then makes manipulator 0 current; the argument is
    // not used.
    void activate(void* argument) override;
};
