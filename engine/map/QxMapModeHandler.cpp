/*
 * Sets up drawing and camera control when the mode is activated, passing over the viewer or the
 * manipulator manager where the engine context has none.
 */
#include "map/QxMapModeHandler.h"

#include "application/QxIEngineContext.h"
#include "camera/QxIManipulatorManager.h"
#include "hosts/QxSceneHost.h"

void QxMapModeHandler::activate(void* /*argument*/)
{
    if (!mEngineContext)
        return;
    if (QxEngine::QxSceneHost* viewer = mEngineContext->getViewer()) {
        viewer->setFogEnabled(false);
        viewer->setLightingEnabled(false);
    }
    if (QxEngine::QxIManipulatorManager* manipulators = mEngineContext->getManipulatorManager())
        manipulators->setCurrentManipulator(0);
}
