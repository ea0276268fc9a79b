// The Vulkan context's choices over made-up device and surface properties.

#include "renderer/vkdevice/QxVkCheckResult.h"
#include "renderer/vkdevice/QxVkDeviceChoice.h"
#include "renderer/vulkan/QxVkContext.h"
#include "renderer/vulkan/QxVkSwapchainWrapper.h"

#include <gtest/gtest.h>

namespace {

// Each row gives a list of offered formats and the one that must be chosen. In the first row BGRA
// UNORM stands second and still wins, so the preference beats the order of the list. The second
// row offers neither UNORM format, and the only entry is taken as it is. An empty list gives
// VK_FORMAT_UNDEFINED, so a caller can tell that nothing was on offer.
TEST(VkSwapchainChoice, SurfaceFormatPrefersBgraUnormInSrgbSpace)
{
    const VkColorSpaceKHR srgb = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
    struct Case
    {
        std::vector<VkSurfaceFormatKHR> offered;
        VkFormat expected;
    };
    const Case cases[] = {
        {{{VK_FORMAT_R8G8B8A8_UNORM, srgb}, {VK_FORMAT_B8G8R8A8_UNORM, srgb}}, VK_FORMAT_B8G8R8A8_UNORM},
        {{{VK_FORMAT_B8G8R8A8_SRGB, srgb}}, VK_FORMAT_B8G8R8A8_SRGB},
        // The right format in another colour space does not count: the first offered is taken.
        {{{VK_FORMAT_R8G8B8A8_UNORM, srgb}, {VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_DISPLAY_P3_NONLINEAR_EXT}},
         VK_FORMAT_R8G8B8A8_UNORM},
        {{}, VK_FORMAT_UNDEFINED},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QxVkSwapchainWrapper::chooseSwapSurfaceFormat(c.offered).format, c.expected);
}

// Mailbox must win even when FIFO is listed before it. The last row offers only immediate mode and
// still expects FIFO: Vulkan obliges a surface that can present to support FIFO, so the fallback
// does not depend on the list.
TEST(VkSwapchainChoice, PresentModeIsMailboxWhenOfferedElseFifo)
{
    struct Case
    {
        std::vector<VkPresentModeKHR> offered;
        VkPresentModeKHR expected;
    };
    const Case cases[] = {
        {{VK_PRESENT_MODE_FIFO_KHR, VK_PRESENT_MODE_MAILBOX_KHR}, VK_PRESENT_MODE_MAILBOX_KHR},
        {{VK_PRESENT_MODE_FIFO_KHR, VK_PRESENT_MODE_IMMEDIATE_KHR}, VK_PRESENT_MODE_FIFO_KHR},
        {{VK_PRESENT_MODE_IMMEDIATE_KHR}, VK_PRESENT_MODE_FIFO_KHR},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QxVkSwapchainWrapper::chooseSwapPresentMode(c.offered), c.expected);
}

// When the surface leaves the size open, width and height are clamped separately. With limits of
// 16 x 16 to 1024 x 512, a wish of 4000 x 8 becomes 1024 x 16: the width is cut to its maximum
// while the height is raised to its minimum.
TEST(VkSwapchainChoice, ExtentIsTheSurfacesOrTheLayersWithinLimits)
{
    struct Case
    {
        VkExtent2D current;
        VkExtent2D minimum;
        VkExtent2D maximum;
        VkExtent2D wanted;
        VkExtent2D expected;
    };
    const Case cases[] = {
        // The surface knows its size: the layer's wish does not matter.
        {{640, 480}, {1, 1}, {4096, 4096}, {100, 100}, {640, 480}},
        // The surface leaves the size to the swapchain (width all ones): the layer's size, not 0 x 0.
        {{UINT32_MAX, UINT32_MAX}, {1, 1}, {4096, 4096}, {800, 600}, {800, 600}},
        {{UINT32_MAX, UINT32_MAX}, {16, 16}, {1024, 512}, {4000, 8}, {1024, 16}},
        // A minimised window reports 0 x 0: no swapchain can be made until it grows again.
        {{0, 0}, {0, 0}, {4096, 4096}, {800, 600}, {0, 0}},
    };
    for (const Case& c : cases) {
        // Zero-initialised, so fields that a row does not set have a defined value.
        VkSurfaceCapabilitiesKHR capabilities{};
        capabilities.currentExtent = c.current;
        capabilities.minImageExtent = c.minimum;
        capabilities.maxImageExtent = c.maximum;
        const VkExtent2D extent = QxVkSwapchainWrapper::chooseSwapExtent(capabilities, c.wanted);
        EXPECT_EQ(extent.width, c.expected.width);
        EXPECT_EQ(extent.height, c.expected.height);
    }
}

// One more image than the minimum is asked for, then capped. A minimum of 2 with a maximum of 8
// gives 3, while 3 with a maximum of 3 stays 3. A maximum of 0 means "no limit" in Vulkan, so 2
// and 0 must give 3 rather than being capped to 0.
TEST(VkSwapchainChoice, ImageCountIsOneAboveTheMinimumWithinTheMaximum)
{
    struct Case
    {
        uint32_t minimum;
        uint32_t maximum;
        uint32_t expected;
    };
    const Case cases[] = {{2, 0, 3}, {3, 3, 3}, {2, 8, 3}, {1, 1, 1}};
    for (const Case& c : cases) {
        VkSurfaceCapabilitiesKHR capabilities{};
        capabilities.minImageCount = c.minimum;
        capabilities.maxImageCount = c.maximum;
        EXPECT_EQ(QxVkSwapchainWrapper::chooseImageCount(capabilities), c.expected);
    }
}

// Builds traits that pass every condition for a usable device, with family 0 serving both roles.
// Tests vary the type and image size, or take one trait away, so a changed score has a single
// cause.
QxVkDeviceTraits usableDevice(VkPhysicalDeviceType type, uint32_t maxDimension)
{
    QxVkDeviceTraits device;
    device.mType = type;
    device.mMaxImageDimension2D = maxDimension;
    device.mExtensionsSupported = true;
    device.mHasSurfaceFormats = true;
    device.mHasPresentModes = true;
    device.mFamilies.graphicsFamily = 0;
    device.mFamilies.presentFamily = 0;
    return device;
}

// The discrete bonus is 1000: 8192 + 1000 = 9192. It does not outweigh a much larger image size,
// as the integrated device with 16384 scores higher. Other types get their image size alone.
TEST(VkDeviceChoice, ScoreIsTheLargestImageSizePlusABonusForDiscreteGpus)
{
    EXPECT_EQ(QxVkDeviceChoice::scoreDevice(usableDevice(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, 8192)), 9192);
    EXPECT_EQ(QxVkDeviceChoice::scoreDevice(usableDevice(VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU, 16384)), 16384);
    EXPECT_EQ(QxVkDeviceChoice::scoreDevice(usableDevice(VK_PHYSICAL_DEVICE_TYPE_CPU, 4096)), 4096);

    struct Case
    {
        const char* missing;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*remove)(QxVkDeviceTraits&);
    };
    const Case unusable[] = {
        {"the swapchain extension", [](QxVkDeviceTraits& d) { d.mExtensionsSupported = false; }},
        {"a surface format", [](QxVkDeviceTraits& d) { d.mHasSurfaceFormats = false; }},
        {"a present mode", [](QxVkDeviceTraits& d) { d.mHasPresentModes = false; }},
        {"a graphics family", [](QxVkDeviceTraits& d) { d.mFamilies.graphicsFamily.reset(); }},
        {"a present family", [](QxVkDeviceTraits& d) { d.mFamilies.presentFamily.reset(); }},
    };
    for (const Case& c : unusable) {
        // A fresh device for each row, so exactly one trait is missing at a time. Complete, this
        // device scores 9192, so the 0 can only come from what was removed.
        QxVkDeviceTraits device = usableDevice(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, 8192);
        c.remove(device);
        EXPECT_EQ(QxVkDeviceChoice::scoreDevice(device), 0) << "without " << c.missing;
    }
}

// The result is an index into the scores, not a score. For 5000, 5000, 100 it is 1, the later of
// the two equals. A score of 0 marks an unusable device, so 0, 0 gives no choice just as an empty
// list does, while 0, 1 gives index 1.
TEST(VkDeviceChoice, HighestScoreWinsTheLaterAmongEqualsAndZeroNever)
{
    struct Case
    {
        std::vector<int> scores;
        std::optional<size_t> expected;
    };
    const Case cases[] = {
        {{9192, 16384}, 1},     {{16384, 9192}, 0}, {{5000, 5000, 100}, 1},
        {{0, 0}, std::nullopt}, {{}, std::nullopt}, {{0, 1}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QxVkDeviceChoice::chooseDevice(c.scores), c.expected);
}

// The two roles are chosen independently. In the second row family 0 can draw but not present and
// family 1 can present but not draw, so the answer is split into 0 and 1. When both families can
// do both, the last one takes both roles. A role that no family can fill stays empty.
TEST(VkDeviceChoice, QueueFamiliesTakeTheLastQualifyingFamilyForEachRole)
{
    // Carries the transfer bit too, so a family qualifies by having the graphics bit among others,
    // not by an exact match.
    const VkQueueFlags graphics = VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_TRANSFER_BIT;
    struct Case
    {
        std::vector<QxVkQueueFamilyTraits> families;
        std::optional<uint32_t> graphics;
        std::optional<uint32_t> present;
    };
    const Case cases[] = {
        {{{graphics, true}, {graphics, true}}, 1, 1},
        {{{graphics, false}, {VK_QUEUE_COMPUTE_BIT, true}}, 0, 1},
        {{{VK_QUEUE_TRANSFER_BIT, false}}, std::nullopt, std::nullopt},
        {{}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const QxVkQueueFamilyIndices indices = QxVkDeviceChoice::chooseQueueFamilies(c.families);
        EXPECT_EQ(indices.graphicsFamily, c.graphics);
        EXPECT_EQ(indices.presentFamily, c.present);
    }
}

// Only counts present in both masks are candidates, and the limit itself is allowed. Up to 8 for
// colour and up to 4 for depth give 4. In the last row colour offers 1 and 4 and depth offers 1
// and 2, so 1 is the only common count.
TEST(VkDeviceChoice, SampleCountIsTheLargestBothAttachmentsOfferWithinTheLimit)
{
    const VkSampleCountFlags upTo8 =
        VK_SAMPLE_COUNT_1_BIT | VK_SAMPLE_COUNT_2_BIT | VK_SAMPLE_COUNT_4_BIT | VK_SAMPLE_COUNT_8_BIT;
    const VkSampleCountFlags upTo4 = VK_SAMPLE_COUNT_1_BIT | VK_SAMPLE_COUNT_2_BIT | VK_SAMPLE_COUNT_4_BIT;
    struct Case
    {
        VkSampleCountFlags colour;
        VkSampleCountFlags depth;
        VkSampleCountFlagBits limit;
        VkSampleCountFlagBits expected;
    };
    const Case cases[] = {
        {upTo8, upTo4, VK_SAMPLE_COUNT_64_BIT, VK_SAMPLE_COUNT_4_BIT},
        {upTo8, upTo8, VK_SAMPLE_COUNT_64_BIT, VK_SAMPLE_COUNT_8_BIT},
        {upTo8, upTo8, VK_SAMPLE_COUNT_2_BIT, VK_SAMPLE_COUNT_2_BIT},
        {upTo8, upTo8, VK_SAMPLE_COUNT_1_BIT, VK_SAMPLE_COUNT_1_BIT},
        {VK_SAMPLE_COUNT_1_BIT | VK_SAMPLE_COUNT_4_BIT, VK_SAMPLE_COUNT_1_BIT | VK_SAMPLE_COUNT_2_BIT,
         VK_SAMPLE_COUNT_64_BIT, VK_SAMPLE_COUNT_1_BIT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QxVkDeviceChoice::chooseSampleCount(c.colour, c.depth, c.limit), c.expected);
}

// Bit i of the filter allows memory type i, and a type must have all the requested properties.
// Under 0b111 a host-visible and coherent request skips type 1, which is only visible, and lands
// on type 2. Under 0b011 type 2 is barred, so the same request finds nothing.
TEST(VkDeviceChoice, MemoryTypeIsTheFirstAllowedWithEveryPropertyOrNone)
{
    VkPhysicalDeviceMemoryProperties memory{};
    memory.memoryTypeCount = 3;
    memory.memoryTypes[0].propertyFlags = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
    memory.memoryTypes[1].propertyFlags = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
    memory.memoryTypes[2].propertyFlags =
        VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    const VkMemoryPropertyFlags hostCoherent =
        VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    struct Case
    {
        uint32_t filter;
        VkMemoryPropertyFlags properties;
        // Optional because 0 is a valid type index and cannot also stand for "none".
        std::optional<uint32_t> expected;
    };
    const Case cases[] = {
        {0b111, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, 0},
        {0b111, hostCoherent, 2},
        {0b011, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT, 1},
        // Nothing qualifies: "none", never type 0 (which is device-local only and not allowed here).
        {0b011, hostCoherent, std::nullopt},
        {0b000, 0, std::nullopt},
        // Bits above the type count are ignored.
        {0b1000, 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QxVkDeviceChoice::findMemoryType(memory, c.filter, c.properties), c.expected);
}

// The dirty flag decides only for some results. A suboptimal acquire still delivers an image, so
// it is drawn unless a rebuild was already asked for. A lost surface leads to a rebuild only when
// dirty, and otherwise to no frame. Success draws even when dirty, and out of date rebuilds
// without the flag.
TEST(VkAcquireChoice, AcquireResultsDecideBetweenDrawingRebuildingAndNoFrame)
{
    struct Case
    {
        VkResult result;
        bool dirty;
        QxVkContext::AcquireAction expected;
    };
    const Case cases[] = {
        {VK_SUCCESS, false, QxVkContext::eAcquireDraw},
        {VK_SUCCESS, true, QxVkContext::eAcquireDraw},
        {VK_SUBOPTIMAL_KHR, false, QxVkContext::eAcquireDraw},
        {VK_SUBOPTIMAL_KHR, true, QxVkContext::eAcquireRebuild},
        {VK_ERROR_OUT_OF_DATE_KHR, false, QxVkContext::eAcquireRebuild},
        {VK_ERROR_SURFACE_LOST_KHR, true, QxVkContext::eAcquireRebuild},
        {VK_ERROR_SURFACE_LOST_KHR, false, QxVkContext::eAcquireNoFrame},
        {VK_TIMEOUT, false, QxVkContext::eAcquireNoFrame},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QxVkContext::chooseAcquireAction(c.result, c.dirty), c.expected) << c.result << " " << c.dirty;
}

// The result is handed back unchanged in both cases, so the check can wrap a call whose result is
// still used.
TEST(VkCheckResult, WritesOneLineForAFailureAndNothingForSuccess)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(checkVkResult(VK_SUCCESS, "engine/renderer/vulkan/QxVkContext", 12, "f", "call()"), VK_SUCCESS);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Reading the captured text ended the first capture, so the failure needs a new one.
    testing::internal::CaptureStderr();
    EXPECT_EQ(checkVkResult(VK_ERROR_OUT_OF_DATE_KHR, "engine/renderer/vulkan/QxVkContext", 42, "acquireNextFrame",
                            "vkAcquireNextImageKHR(...)"),
              VK_ERROR_OUT_OF_DATE_KHR);
    // The line is built from the arguments in the order function, file, line, call, and ends with
    // the numeric value of the result: -1000001004 is VK_ERROR_OUT_OF_DATE_KHR.
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "FAIL VK_ASSERT in acquireNextFrame@engine/renderer/vulkan/QxVkContext:42 vkAcquireNextImageKHR(...) "
        "returned -1000001004\n");
}

} // namespace
