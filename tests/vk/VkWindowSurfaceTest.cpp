// The Vulkan context on an xcb window: a real swapchain under Xvfb. The test runs itself again under
// xvfb-run (its own display server), so that it never depends on the display of the machine; without
// xvfb-run it is skipped (failed under QX_REQUIRE_DEVICES=1).

#include "VkTestSupport.h"
#include "platform/views/View.h"
#include "renderer/vkdevice/QxVkDevicePool.h"
#include "support/Command.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <dlfcn.h>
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

// In the test process: runs the test again in a child under its own Xvfb display and checks that it passed
// (or skips the test), and `done` is true. In the child `done` is false, and the test goes on.
void runUnderXvfb(const std::string& test, bool& done)
{
    done = !std::getenv(gChildVariable);
    if (!done)
        return;
    if (std::string(QX_XVFB_RUN).empty())
        QX_SKIP_OR_FAIL_WITHOUT("xvfb-run", "the build found none; install xvfb and xauth");
    if (!vktest::hasVulkanDevice())
        QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "the Vulkan loader lists none");
    const std::string command = commandRunningThisTest(test, std::string(gChildVariable) + "=1 " + QX_XVFB_RUN +
                                                                 " -a -s '-screen 0 320x240x24 -noreset'");
    ASSERT_FALSE(command.empty());
    const CommandRun child = runCommand(command);
    EXPECT_EQ(child.status, 0) << child.output;
    EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
}

TEST_F(VkWindowSurface, SwapchainDrawsPresentsAndFollowsTheWindowSize)
{
    bool done = false;
    runUnderXvfb("VkWindowSurface.SwapchainDrawsPresentsAndFollowsTheWindowSize", done);
    if (done)
        return;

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

// A window's renderer made after another window's has gone (a map view loading its next map) draws on the
// same instance and device, on a surface of its own window: the device the process makes once serves every
// load. Offscreen and window devices are kept apart.
TEST(VkWindowDevicePool, AWindowAfterAnotherPresentsOnTheKeptDevice)
{
    bool done = false;
    runUnderXvfb("VkWindowDevicePool.AWindowAfterAnotherPresentsOnTheKeptDevice", done);
    if (done)
        return;
    QxVkDevicePool::clear();
    // The software driver keeps some blocks of each window-system instance referenced only from its own static
    // data; once the loader unloads it (at the last instance's destruction) the leak checker has lost their
    // roots. Held loaded, they stay reachable and what the engine leaks is still found.
    void* driver = dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_LOCAL);
    platform::View view(platform::Rect{{0, 0}, {64, 48}});
    view.setContentScaleFactor(1.0);
    QxVkContextSettings settings;
    settings.mSurface = QxVkContextSettings::eSurfaceXcb;
    VkDevice first = VK_NULL_HANDLE;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("window " + std::to_string(i + 1));
        auto context = std::make_unique<QxVkContext>(&view, settings);
        ASSERT_TRUE(context->isValid());
        EXPECT_TRUE(context->isDeviceShared());
        if (i == 0)
            first = context->getDevice();
        EXPECT_EQ(context->getDevice(), first);
        EXPECT_FALSE(QxVkDevicePool::hasIdleDevice(true));
        drawOnAWindow(context.get());
        if (HasFatalFailure())
            return;
        context.reset();
        EXPECT_TRUE(QxVkDevicePool::hasIdleDevice(true));
        EXPECT_FALSE(QxVkDevicePool::hasIdleDevice(false)) << "a window's device is no offscreen one";
    }
    QxVkContextSettings offscreen;
    offscreen.mSurface = QxVkContextSettings::eSurfaceOffscreen;
    auto drawing = std::make_unique<QxVkContext>(&view, offscreen);
    ASSERT_TRUE(drawing->isValid());
    EXPECT_NE(drawing->getDevice(), first);
    EXPECT_TRUE(QxVkDevicePool::hasIdleDevice(true));
    drawing.reset();
    QxVkDevicePool::clear();
    (void)driver;
}

} // namespace
