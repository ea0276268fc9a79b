/*
 * Chooses a back end by renderer type and leaves the making of the renderer to that back end's own
 * entry points. The create method asks canCreate first, so an unknown type, a missing GL context
 * or a missing Vulkan device gives null before a renderer is begun.
 */
#include "renderer/QxRendererFactory.h"

#include "renderer/QxNullRenderer.h"
#include "renderer/QxRenderer.h"

bool QxRendererFactory::hasBackEnd(int type)
{
    return type == QxRenderer::eTypeNull || type == QxRenderer::eTypeOpenGLES2 || type == QxRenderer::eTypeVulkan;
}

bool QxRendererFactory::canCreate(int type)
{
    switch (type) {
    case QxRenderer::eTypeNull:
        return true;
    case QxRenderer::eTypeOpenGLES2:
        return QxOGLES2BackEnd::isContextCurrent();
    case QxRenderer::eTypeVulkan:
        return QxVkBackEnd::hasDevice();
    default:
        return false;
    }
}

std::unique_ptr<QxRenderer> QxRendererFactory::create(int type, QxStatisticsManager* statistics, void* surface)
{
    if (!canCreate(type))
        return nullptr;
    if (type == QxRenderer::eTypeOpenGLES2)
        return QxOGLES2BackEnd::create(statistics);
    if (type == QxRenderer::eTypeVulkan)
        return QxVkBackEnd::create(statistics, surface);
    // canCreate has let through three types and two are handled above, so this is the null
    // renderer.
    return std::make_unique<QxNullRenderer>(statistics);
}
