// The Vulkan context on an xcb window: a real swapchain under Xvfb. The test runs itself again under
// xvfb-run (its own display server), so that it never depends on the display of the machine; without
// xvfb-run it is skipped (failed under QX_REQUIRE_DEVICES=1).

#include "VkTestSupport.h"
#include "support/Command.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

const char* const gChildVariable = "QX_VK_WINDOW_TEST_CHILD";
const float gClearColour[4] = {0.0f, 0.5f, 0.0f, 1.0f};

class VkWindowSurface : public vktest::ContextFixture
{
};

void drawOnAWindow(QxVkContext* context)
{
    ASSERT_FALSE(context->isOffscreen());
    EXPECT_NE(context->getSwapchain().mSwapchain, VK_NULL_HANDLE);
    EXPECT_EQ(context->getSwapchain().mExtent.width, 64u);
    EXPECT_EQ(context->getSwapchain().mExtent.height, 48u);
    const uint32_t slots = context->getFrameSlotCount();
    ASSERT_GE(slots, 2u);
    for (uint32_t i = 0; i < 2 * slots; ++i) {
        ASSERT_TRUE(vktest::drawClearFrame(*context, gClearColour));
        EXPECT_EQ(context->getFrameData().mInFlightFrame, i % slots);
    }
    // The window's images belong to the presentation engine once presented: no read-back.
    std::vector<unsigned char> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
    EXPECT_FALSE(context->readLastFrame(pixels, width, height));
}

TEST_F(VkWindowSurface, SwapchainDrawsPresentsAndFollowsTheWindowSize)
{
    if (!std::getenv(gChildVariable)) {
        if (std::string(QX_XVFB_RUN).empty())
            QX_SKIP_OR_FAIL_WITHOUT("xvfb-run", "the build found none; install xvfb and xauth");
        if (!vktest::hasVulkanDevice())
            QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "the Vulkan loader lists none");
        const std::string command = commandRunningThisTest(
            "VkWindowSurface.SwapchainDrawsPresentsAndFollowsTheWindowSize",
            std::string(gChildVariable) + "=1 " + QX_XVFB_RUN + " -a -s '-screen 0 320x240x24'");
        ASSERT_FALSE(command.empty());
        const CommandRun child = runCommand(command);
        EXPECT_EQ(child.status, 0) << child.output;
        EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
        return;
    }

    QxVkContext* context = makeContext(
        64, 48, [](QxVkContextSettings& settings) { settings.mSurface = QxVkContextSettings::eSurfaceXcb; });
    ASSERT_NE(context, nullptr) << "no context on the Xvfb display";
    drawOnAWindow(context);
    if (HasFatalFailure())
        return;

    // The view grows: the window follows at the rebuild, and frames keep coming at the new size.
    resizeView(96, 80);
    context->setSwapchainDirty();
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(vktest::drawClearFrame(*context, gClearColour));
    EXPECT_EQ(context->getSwapchain().mExtent.width, 96u);
    EXPECT_EQ(context->getSwapchain().mExtent.height, 80u);
    EXPECT_FALSE(context->isSwapchainDirty());

    // A view without size (a minimised window): no frame, and none with stale handles; then frames again.
    resizeView(0, 0);
    context->setSwapchainDirty();
    ASSERT_FALSE(context->rebuildSwapchain());
    EXPECT_FALSE(context->acquireNextFrame());
    EXPECT_EQ(context->getFrameData().mDrawCommandBuffer, VK_NULL_HANDLE);
    resizeView(40, 40);
    ASSERT_TRUE(vktest::drawClearFrame(*context, gClearColour));
    EXPECT_EQ(context->getSwapchain().mExtent.width, 40u);
}

} // namespace
