/*
 * Connects the renderer factory to QxOGLES2Renderer: its context test and its creation, with
 * ownership passed to the caller.
 */
#include "renderer/QxRendererFactory.h"
#include "renderer/gles2/QxOGLES2Renderer.h"

bool QxOGLES2BackEnd::isContextCurrent()
{
    return QxOGLES2Renderer::isContextCurrent();
}

std::unique_ptr<QxRenderer> QxOGLES2BackEnd::create(QxStatisticsManager* statistics)
{
    return std::make_unique<QxOGLES2Renderer>(statistics);
}
