/*
 * Builds the renderer around its context and tears it down in a fixed order, from the destructor
 * too.
 */
#include "Renderer/Vk/QxVkRenderer.h"

#include "Renderer/Vk/QxVkCheckResult.h"

QxVkRenderer::QxVkRenderer(void* layer, QxStatisticsManager* statistics, const QxVkContextSettings& settings)
    : QxRenderer(statistics), mContext(layer, settings)
{}

QxVkRenderer::~QxVkRenderer()
{
    cleanup();
}

void QxVkRenderer::cleanup()
{
    // Without a device there is nothing to wait for, yet the two steps below still run.
    if (mContext.mDevice != VK_NULL_HANDLE)
        checkVkResult(vkDeviceWaitIdle(mContext.mDevice), "Lib/Src/Renderer/Vk/QxVkRenderer", __LINE__, "cleanup",
                      "vkDeviceWaitIdle(mContext.mDevice)");
    releaseRenderObjects(false);
    mContext.cleanup();
}
