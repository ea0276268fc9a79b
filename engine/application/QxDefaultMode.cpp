/*
 * Sets fog, lighting and the manipulator once on activation, then recomputes the fog range before
 * each frame from the camera's height. Both hooks reach the viewer by casting the mode's context,
 * and return without effect when the cast or the viewer gives null.
 */
#include "application/QxDefaultMode.h"

#include "application/QxEngineContextImpl.h"
#include "application/QxRenderOptions.h"
#include "application/QxViewer.h"
#include "camera/QxCamera2.h"

#include <algorithm>

namespace QxEngine {

namespace {

QxEngineContextImpl* engineContext(QxIEngineContext* context)
{
    return dynamic_cast<QxEngineContextImpl*>(context);
}

} // namespace

void QxDefaultMode::activate(void*)
{
    QxEngineContextImpl* context = engineContext(mEngineContext);
    QxViewer* viewer = context ? context->getViewer() : nullptr;
    if (!viewer)
        return;
    viewer->getRenderOptions()->setFogDensity(0.00025f);
    viewer->setFogEnabled(true);
    viewer->setLightingEnabled(true);
    context->getManipulatorSet().setCurrentManipulator(1);
}

void QxDefaultMode::preRender()
{
    QxEngineContextImpl* context = engineContext(mEngineContext);
    QxViewer* viewer = context ? context->getViewer() : nullptr;
    if (!viewer || !viewer->getCamera())
        return;
    QxRenderOptions* options = viewer->getRenderOptions();
    options->setFogStart(200.0f);
    options->setFogEnd(fogEndFor(viewer->getCamera()->getPosition()[2]));
}

float QxDefaultMode::fogEndFor(float height)
{
    // At height 100 the factor is 1.5 and the fog ends at 1200. The cap works only upward: height
    // -100 brings the end in to 400.
    return 800.0f * (1.0f + std::min(height / 200.0f, 1.0f));
}

} // namespace QxEngine
