/*
 * Picks a renderer back end by type. Creation asks canCreate first, so an OpenGL ES 2 renderer is
 * built only while a context is current.
 */
#include "Renderer/QxRendererFactory.h"

#include "Renderer/QxNullRenderer.h"
#include "Renderer/QxRenderer.h"

// Answers from the type alone, without looking for a context.
bool QxRendererFactory::hasBackEnd(int type)
{
    return type == QxRenderer::eTypeNull || type == QxRenderer::eTypeOpenGLES2;
}

bool QxRendererFactory::canCreate(int type)
{
    switch (type) {
    case QxRenderer::eTypeNull:
        return true;
    case QxRenderer::eTypeOpenGLES2:
        return QxOGLES2BackEnd::isContextCurrent();
    default:
        return false;
    }
}

std::unique_ptr<QxRenderer> QxRendererFactory::create(int type, QxStatisticsManager* statistics)
{
    if (!canCreate(type))
        return nullptr;
    if (type == QxRenderer::eTypeOpenGLES2)
        return QxOGLES2BackEnd::create(statistics);
    return std::make_unique<QxNullRenderer>(statistics);
}
