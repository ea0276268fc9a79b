#pragma once

#include "Renderer/QxModeHandler.h"

// The map's mode: the venue is drawn flat-lit and without fog, and the first manipulator drives the
// camera. The map module makes it with its engine context and registers it as "mapMode".
class QxMapModeHandler : public QxEngine::QxModeHandler
{
public:
    explicit QxMapModeHandler(QxEngine::QxIEngineContext* context) : QxModeHandler(context) {}

    // Switches the viewer's fog off, then its lighting, then makes manipulator 0 current; the argument is
    // not used.
    void activate(void* argument) override;
};
