#pragma once

#include "modes/QxModeHandler.h"

namespace QxEngine {

// The application's "default" mode: fog and lighting on, the first-person manipulator (slot 1) current.
// Before each frame the fog starts 200 units from the eye and ends 800 units out for a camera at height 0,
// further for a higher camera, up to 1600 from height 200 upward, so that a wider view fades further away.
// It needs the engine's own context (QxEngineContextImpl); with any other its hooks do nothing.
class QxDefaultMode : public QxModeHandler
{
public:
    explicit QxDefaultMode(QxIEngineContext* context) : QxModeHandler(context) {}

    // The argument is ignored.
    void activate(void* argument) override;
    void deactivate() override {}
    void preRender() override;

    // The fog's end distance for a camera at this height.
    static float fogEndFor(float height);
};

} // namespace QxEngine
