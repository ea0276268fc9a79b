#include "VkTestSupport.h"
#include "application/QxApplicationImpl.h"
#include "application/QxEngineContextImpl.h"
#include "application/QxIApplication.h"
#include "application/QxViewer.h"
#include "platform/views/View.h"
#include "renderer/QxRenderer.h"
#include "renderer/QxRendererFactory.h"
#include "renderer/vulkan/QxVkRenderer.h"

#include <gtest/gtest.h>

#include <memory>

// Where a device qualifies, the factory makes the Vulkan renderer (type 5) for a view, and an application made
// for Vulkan draws with it instead of falling back to the null renderer.
TEST(VkRendererFactory, MakesTheVulkanRendererWhereADeviceQualifies)
{
    EXPECT_TRUE(QxRendererFactory::hasBackEnd(QxRenderer::eTypeVulkan));
    EXPECT_EQ(QxRendererFactory::canCreate(QxRenderer::eTypeVulkan), vktest::hasVulkanDevice());
    if (!QxRendererFactory::canCreate(QxRenderer::eTypeVulkan))
        QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "none with a graphics queue is listed");
    platform::View view(platform::Rect{{0, 0}, {32, 24}});
    std::unique_ptr<QxRenderer> renderer = QxRendererFactory::create(QxRenderer::eTypeVulkan, nullptr, &view);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->getType(), QxRenderer::eTypeVulkan);
    EXPECT_TRUE(static_cast<QxVkRenderer&>(*renderer).getContext().isValid());
    renderer.reset();

    std::unique_ptr<QxApplication::QxIApplication> application(
        QxApplication::QxIApplication::createApplicationVulkan(&view));
    ASSERT_NE(application, nullptr);
    auto* impl = static_cast<QxApplication::QxApplicationImpl*>(application.get());
    ASSERT_NE(impl->getEngineContext(), nullptr);
    EXPECT_EQ(impl->getEngineContext()->getViewer()->getRenderer()->getType(), QxRenderer::eTypeVulkan);
}
