// The Vulkan context's frames in flight on a real offscreen context (lavapipe), validated.

#include "VkTestSupport.h"

#include "camera/QxCamera2.h"
#include "renderer/QxGraphicsObject.h"

#include <cstdlib>
#include <cstring>
#include <set>

namespace {

using vktest::ContextFixture;
using vktest::drawClearFrame;

const float gClearColour[4] = {0.25f, 0.5f, 1.0f, 1.0f};

class VkFrameCycle : public ContextFixture
{
};

TEST_F(VkFrameCycle, ContextIsSetUpCompletelyOnTheOffscreenTarget)
{
    QxVkContext* context = makeContext(64, 48);
    if (!context)
        QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "the Vulkan loader lists none");
    EXPECT_TRUE(context->isOffscreen());
    EXPECT_TRUE(context->getQueueFamilies().isComplete());
    EXPECT_NE(context->getGraphicsQueue(), VK_NULL_HANDLE);
    EXPECT_NE(context->getRenderPass(), VK_NULL_HANDLE);
    EXPECT_NE(context->getDepthImageView(), VK_NULL_HANDLE);
    EXPECT_NE(context->getBlankImageView(), VK_NULL_HANDLE);
    EXPECT_NE(context->getBlankSampler(), VK_NULL_HANDLE);
    // The offscreen target offers two images at least and makes one more, as a surface would.
    EXPECT_EQ(context->getFrameSlotCount(), 3u);
    EXPECT_EQ(context->getSwapchain().mExtent.width, 64u);
    EXPECT_EQ(context->getSwapchain().mExtent.height, 48u);
    for (const auto* list : {&context->getTransferCommandBuffers(), &context->getDrawCommandBuffers()})
        EXPECT_EQ(list->size(), 3u);
    EXPECT_EQ(context->getCameraBuffers(QxVkContext::eSceneCamera).size(), 3u);
    EXPECT_EQ(context->getSwapchain().mInFlightResources.size(), 3u);
    EXPECT_EQ(context->getSwapchain().mPendingStagingReleases.size(), 3u);
    // Before the first frame the frame data names no slot and no image.
    EXPECT_EQ(context->getFrameData().mInFlightFrame, UINT32_MAX);
    EXPECT_EQ(context->getFrameData().mImageIndex, UINT32_MAX);
}

TEST_F(VkFrameCycle, FramesCycleThroughTheSlotsInTurn)
{
    QxVkContext* context = makeContext(32, 32);
    if (!context)
        QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "the Vulkan loader lists none");
    std::vector<uint32_t> slots;
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(drawClearFrame(*context, gClearColour));
        slots.push_back(context->getFrameData().mInFlightFrame);
        EXPECT_EQ(context->getFrameData().mFence, context->getSwapchain().mFences[slots.back()]);
        EXPECT_EQ(context->getFrameData().mDrawCommandBuffer, context->getDrawCommandBuffers()[slots.back()]);
        EXPECT_EQ(context->getFrameData().mCameraUbo,
                  context->getCameraBuffers(QxVkContext::eSceneCamera)[slots.back()]);
    }
    EXPECT_EQ(slots, (std::vector<uint32_t>{0, 1, 2, 0, 1, 2, 0}));
}

TEST_F(VkFrameCycle, ClearedFrameReadsBackAsTheClearColour)
{
    // Drawn multisampled (resolved into the image) and with one sample (no resolve attachment).
    for (VkSampleCountFlagBits samples : {VK_SAMPLE_COUNT_64_BIT, VK_SAMPLE_COUNT_1_BIT}) {
        QxVkContext* context =
            makeContext(20, 10, [samples](QxVkContextSettings& settings) { settings.mMaxSamples = samples; });
        if (!context)
            QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "the Vulkan loader lists none");
        if (samples == VK_SAMPLE_COUNT_1_BIT) {
            EXPECT_EQ(context->getSampleCount(), VK_SAMPLE_COUNT_1_BIT);
        }
        std::vector<unsigned char> pixels;
        uint32_t width = 0;
        uint32_t height = 0;
        EXPECT_FALSE(context->readLastFrame(pixels, width, height)) << "nothing presented yet";
        ASSERT_TRUE(drawClearFrame(*context, gClearColour));
        ASSERT_TRUE(context->readLastFrame(pixels, width, height));
        ASSERT_EQ(width, 20u);
        ASSERT_EQ(height, 10u);
        ASSERT_EQ(pixels.size(), 20u * 10u * 4u);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            ASSERT_NEAR(pixels[i], 64, 1) << "samples " << samples << " pixel " << i / 4;
            ASSERT_NEAR(pixels[i + 1], 128, 1);
            ASSERT_EQ(pixels[i + 2], 255);
            ASSERT_EQ(pixels[i + 3], 255);
        }
        // The last presented image is read, not the next one: a second frame of another colour replaces it.
        const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        ASSERT_TRUE(drawClearFrame(*context, red));
        ASSERT_TRUE(context->readLastFrame(pixels, width, height));
        EXPECT_EQ(pixels[0], 255);
        EXPECT_EQ(pixels[1], 0);
        EXPECT_EQ(pixels[2], 0);
        mContext.reset();
    }
}

TEST_F(VkFrameCycle, ResizeRebuildsAndFramesKeepComingWithAnotherImageCount)
{
    QxVkContext* context = makeContext(32, 32);
    if (!context)
        QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "the Vulkan loader lists none");
    ASSERT_TRUE(drawClearFrame(*context, gClearColour));
    ASSERT_TRUE(drawClearFrame(*context, gClearColour));

    // The layer grows and the target now offers more images, as a window system may after a resize.
    resizeView(48, 40);
    context->setOffscreenMinImageCount(3);
    // Not yet dirty: the size mismatch is only suboptimal, and the frame is drawn at the old size.
    ASSERT_TRUE(drawClearFrame(*context, gClearColour));
    EXPECT_EQ(context->getSwapchain().mExtent.width, 32u);
    EXPECT_TRUE(context->isDepthLayoutReady());
    context->setSwapchainDirty();
    ASSERT_TRUE(drawClearFrame(*context, gClearColour));
    EXPECT_FALSE(context->isSwapchainDirty());
    EXPECT_EQ(context->getSwapchain().mExtent.width, 48u);
    EXPECT_EQ(context->getSwapchain().mExtent.height, 40u);
    EXPECT_EQ(context->getFrameSlotCount(), 4u);
    // Every per-slot object followed the new count.
    EXPECT_EQ(context->getTransferCommandBuffers().size(), 4u);
    EXPECT_EQ(context->getDrawCommandBuffers().size(), 4u);
    EXPECT_EQ(context->getCameraBuffers(QxVkContext::eSkyCamera).size(), 4u);
    EXPECT_EQ(context->getSwapchain().mPendingStagingReleases.size(), 4u);
    std::set<uint32_t> slots;
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(drawClearFrame(*context, gClearColour));
        slots.insert(context->getFrameData().mInFlightFrame);
    }
    EXPECT_EQ(slots, (std::set<uint32_t>{0, 1, 2, 3}));

    // And back to fewer images and a smaller size.
    resizeView(16, 8);
    context->setOffscreenMinImageCount(1);
    context->setSwapchainDirty();
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(drawClearFrame(*context, gClearColour));
    EXPECT_EQ(context->getFrameSlotCount(), 2u);
    EXPECT_EQ(context->getDrawCommandBuffers().size(), 2u);
    std::vector<unsigned char> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
    ASSERT_TRUE(context->readLastFrame(pixels, width, height));
    EXPECT_EQ(width, 16u);
    EXPECT_EQ(height, 8u);
}

TEST_F(VkFrameCycle, RebuildAsksForTheDepthLayoutAgain)
{
    QxVkContext* context = makeContext(32, 32);
    if (!context)
        QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "the Vulkan loader lists none");
    ASSERT_TRUE(drawClearFrame(*context, gClearColour));
    ASSERT_TRUE(context->isDepthLayoutReady());
    ASSERT_TRUE(context->rebuildSwapchain());
    EXPECT_FALSE(context->isDepthLayoutReady());
    EXPECT_NE(context->getDepthImage(), VK_NULL_HANDLE);
    // The blank image is not rebuilt and keeps its layout.
    EXPECT_TRUE(context->isBlankLayoutReady());
    ASSERT_TRUE(drawClearFrame(*context, gClearColour));
    EXPECT_TRUE(context->isDepthLayoutReady());
}

TEST_F(VkFrameCycle, NoImageMeansNoFrameAndNoStaleFrameData)
{
    QxVkContext* context = makeContext(32, 32);
    if (!context)
        QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "the Vulkan loader lists none");
    ASSERT_TRUE(drawClearFrame(*context, gClearColour));
    ASSERT_NE(context->getFrameData().mDrawCommandBuffer, VK_NULL_HANDLE);

    // A layer without size (a minimised window): the acquire fails, the rebuild makes no image.
    resizeView(0, 0);
    EXPECT_FALSE(context->acquireNextFrame());
    EXPECT_EQ(context->getFrameData().mInFlightFrame, UINT32_MAX);
    EXPECT_EQ(context->getFrameData().mImageIndex, UINT32_MAX);
    EXPECT_EQ(context->getFrameData().mDrawCommandBuffer, VK_NULL_HANDLE);
    EXPECT_EQ(context->getFrameData().mFramebuffer, VK_NULL_HANDLE);
    EXPECT_EQ(context->getFrameSlotCount(), 0u);
    // Nothing to present, nothing to read, nothing to transition: all refuse quietly.
    context->presentFrame();
    EXPECT_FALSE(context->transitionImageLayout(
        context->getBlankImage(), VK_FORMAT_R8G8B8A8_UNORM, VK_IMAGE_LAYOUT_UNDEFINED,
        VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, 1, VK_IMAGE_ASPECT_COLOR_BIT, 1));
    EXPECT_FALSE(drawClearFrame(*context, gClearColour));

    // The layer comes back: frames come again without further help.
    resizeView(24, 24);
    ASSERT_TRUE(drawClearFrame(*context, gClearColour));
    EXPECT_EQ(context->getSwapchain().mExtent.width, 24u);
    EXPECT_EQ(context->getFrameSlotCount(), 3u);
}

TEST_F(VkFrameCycle, ContextWithoutLayerSizeGivesNoFrameUntilItHasOne)
{
    QxVkContext* context = makeContext(0, 0);
    if (!context)
        QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "the Vulkan loader lists none");
    EXPECT_EQ(context->getFrameSlotCount(), 0u);
    EXPECT_FALSE(context->acquireNextFrame());
    resizeView(8, 8);
    ASSERT_TRUE(drawClearFrame(*context, gClearColour));
    EXPECT_EQ(context->getFrameData().mInFlightFrame, 0u);
}

TEST_F(VkFrameCycle, CameraBuffersHoldTheFlippedProjectionsAndTheGuiHoldsCAndIdentity)
{
    QxVkContext* context = makeContext(32, 32);
    if (!context)
        QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "the Vulkan loader lists none");
    QxCamera2 camera(true);
    camera.setPerspective(60.0f, 1.5f, 1.0f, 500.0f);
    camera.setPosition(QxVec3f(10.0f, -20.0f, 30.0f));
    ASSERT_TRUE(context->acquireNextFrame());
    context->updateCameraUbos(camera);
    const uint32_t slot = context->getFrameData().mInFlightFrame;

    auto expectBlock = [](const void* memory, const float* projection, const float* view, const char* name) {
        float block[32];
        std::memcpy(block, memory, sizeof(block));
        for (int i = 0; i < 16; ++i) {
            const float expected = i >= 4 && i < 8 ? -projection[i] : projection[i];
            EXPECT_EQ(block[i], expected) << name << " projection element " << i;
            EXPECT_EQ(block[16 + i], view[i]) << name << " view element " << i;
        }
    };
    const QxMatrix4f identity;
    expectBlock(context->getCameraBlock(QxVkContext::eGUICamera, slot), identity.data(), identity.data(), "GUI");
    expectBlock(context->getCameraBlock(QxVkContext::eSceneCamera, slot),
                camera.getZeroToOneProjectionMatrix().data(), camera.getViewMatrix().data(), "scene");
    expectBlock(context->getCameraBlock(QxVkContext::eSkyCamera, slot),
                camera.getFixedDepthProjectionMatrix().data(), camera.getViewRotationMatrix().data(), "sky");

    // C is diag(1, -1, 1, 1) whatever the camera.
    float gui[32];
    std::memcpy(gui, context->getCameraBlock(QxVkContext::eGUICamera, slot), sizeof(gui));
    EXPECT_EQ(gui[5], -1.0f);
    EXPECT_EQ(gui[0], 1.0f);
    // The frame was acquired: finish it so that the fence is signalled again.
    mContext.reset();
}

// A back-end object that counts its staging releases and its destruction.
class CountingObject : public QxGraphicsObject
{
public:
    CountingObject(int& released, int& destroyed)
        : QxGraphicsObject(nullptr), mReleased(released), mDestroyed(destroyed)
    {}
    ~CountingObject() override { ++mDestroyed; }
    void releaseStagingResources() override { ++mReleased; }

private:
    int& mReleased;
    int& mDestroyed;
};

TEST_F(VkFrameCycle, SlotListsSurviveARebuildAndDroppedSlotsReleaseTheirObjects)
{
    QxVkContext* context = makeContext(32, 32);
    if (!context)
        QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "the Vulkan loader lists none");
    int released = 0;
    int destroyed = 0;
    context->keepStagingForSlot(0, std::make_shared<CountingObject>(released, destroyed));
    context->keepStagingForSlot(2, std::make_shared<CountingObject>(released, destroyed));
    context->keepForSlot(1, std::make_shared<CountingObject>(released, destroyed));

    // A rebuild at the same count keeps the staging lists; the in-flight references go (the device is idle).
    ASSERT_TRUE(context->rebuildSwapchain());
    EXPECT_EQ(context->getSwapchain().mPendingStagingReleases[0].size(), 1u);
    EXPECT_EQ(context->getSwapchain().mPendingStagingReleases[2].size(), 1u);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(released, 0);

    // Fewer images: the objects of slot 2 release their staging resources before their slot goes.
    context->setOffscreenMinImageCount(1);
    ASSERT_TRUE(context->rebuildSwapchain());
    EXPECT_EQ(context->getFrameSlotCount(), 2u);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(context->getSwapchain().mPendingStagingReleases[0].size(), 1u);
    // The context's clean-up lets go of the rest, once.
    context->cleanup();
    EXPECT_EQ(destroyed, 3);
    context->cleanup();
    EXPECT_EQ(destroyed, 3);
}

// When a slot comes round again, what its last frame made releases its staging resources and what it kept
// goes; the other slots keep theirs. A slot the context does not have keeps nothing.
TEST_F(VkFrameCycle, ASlotReleasesWhatItsLastFrameMadeAndKeptWhenItComesRound)
{
    QxVkContext* context = makeContext(32, 32);
    if (!context)
        QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "the Vulkan loader lists none");
    ASSERT_EQ(context->getFrameSlotCount(), 3u);
    int released = 0;
    int destroyed = 0;
    context->keepStagingForSlot(1, std::make_shared<CountingObject>(released, destroyed));
    context->keepForSlot(1, std::make_shared<CountingObject>(released, destroyed));
    context->keepForSlot(2, std::make_shared<CountingObject>(released, destroyed));
    context->keepStagingForSlot(2, std::make_shared<CountingObject>(released, destroyed));
    context->keepForSlot(3, std::make_shared<CountingObject>(released, destroyed));
    context->keepStagingForSlot(UINT32_MAX, std::make_shared<CountingObject>(released, destroyed));
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(released, 0);

    context->releaseSlotObjects(1);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(destroyed, 4);
    EXPECT_TRUE(context->getSwapchain().mPendingStagingReleases[1].empty());
    EXPECT_TRUE(context->getSwapchain().mInFlightResources[1].empty());
    EXPECT_EQ(context->getSwapchain().mPendingStagingReleases[2].size(), 1u);
    EXPECT_EQ(context->getSwapchain().mInFlightResources[2].size(), 1u);
    context->releaseSlotObjects(3);
    context->releaseSlotObjects(UINT32_MAX);
    EXPECT_EQ(destroyed, 4);
    context->releaseSlotObjects(2);
    EXPECT_EQ(released, 2);
    EXPECT_EQ(destroyed, 6);
}

TEST(VkContextSetUp, NoQualifyingDeviceLeavesAContextThatDrawsNothing)
{
    // A window surface without a display: no surface, so no device can present; nothing goes on with null
    // handles.
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    platform::View view(platform::Rect{{0, 0}, {32, 32}});
    QxVkContextSettings settings;
    settings.mSurface = QxVkContextSettings::eSurfaceXcb;
    testing::internal::CaptureStderr();
    {
        QxVkContext context(&view, settings);
        EXPECT_FALSE(context.isValid());
        EXPECT_EQ(context.getDevice(), VK_NULL_HANDLE);
        EXPECT_EQ(context.getPhysicalDevice(), VK_NULL_HANDLE);
        EXPECT_FALSE(context.acquireNextFrame());
        context.presentFrame();
        std::vector<unsigned char> pixels;
        uint32_t width = 0;
        uint32_t height = 0;
        EXPECT_FALSE(context.readLastFrame(pixels, width, height));
        context.cleanup();
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("no display"), std::string::npos) << log;
    if (!saved.empty())
        setenv("DISPLAY", saved.c_str(), 1);
}

} // namespace
