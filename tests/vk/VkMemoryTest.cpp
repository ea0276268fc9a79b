// Device memory of the Vulkan context: buffers and images share large blocks, and a request no memory type
// can serve fails cleanly.

#include "VkTestSupport.h"

#include <algorithm>
#include <cstring>

namespace {

// Checks how a Vulkan context hands out device memory, by creating real buffers and images and
// watching the allocator's counters around them. Each test makes its own 16 x 16 context and needs
// a Vulkan device for it. Where counters are compared, a baseline is read first and the result is
// judged against it, so whatever the context already holds does not matter. Resources are given
// back through the context that made them, within the same test.
class VkMemory : public vktest::ContextFixture
{
};

// Works in three passes over the same 5000 buffers: the counters, then the offsets, then bytes
// written through the mappings. Each pass relies on all buffers still being alive, so they are
// destroyed only at the end.
TEST_F(VkMemory, ManyBuffersShareAFewDeviceAllocations)
{
    QxVkContext* context = makeContext(16, 16);
    if (!context)
        QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "the Vulkan loader lists none");
    const size_t blocksBefore = context->getAllocator().getBlockCount();
    const size_t rangesBefore = context->getAllocator().getAllocationCount();
    // More buffers than many drivers' maxMemoryAllocationCount (4096) would allow one allocation each.
    const size_t count = 5000;
    std::vector<VkBuffer> buffers(count);
    std::vector<QxVkAllocation> memories(count);
    for (size_t i = 0; i < count; ++i) {
        ASSERT_TRUE(context->createBuffer(
            216, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT,
            VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, buffers[i], memories[i]))
            << i;
        ASSERT_NE(memories[i].mMapped, nullptr);
    }
    // 5000 buffers of 216 bytes are 1,080,000 bytes before alignment padding, so two further
    // blocks must be enough, while the allocation count rises by one for each buffer.
    EXPECT_LE(context->getAllocator().getBlockCount(), blocksBefore + 2);
    EXPECT_EQ(context->getAllocator().getAllocationCount(), rangesBefore + count);

    // Ranges of one block never overlap, and each starts at its buffer's alignment.
    std::vector<std::pair<VkDeviceSize, VkDeviceSize>> ranges;
    for (size_t i = 0; i < count; ++i) {
        VkMemoryRequirements requirements{};
        vkGetBufferMemoryRequirements(context->getDevice(), buffers[i], &requirements);
        EXPECT_EQ(memories[i].mOffset % requirements.alignment, 0u);
        // Offsets count from the start of their own device memory, so only ranges in the first
        // buffer's memory can be compared with each other.
        if (memories[i].mMemory == memories[0].mMemory)
            ranges.emplace_back(memories[i].mOffset, memories[i].mOffset + memories[i].mSize);
    }
    // Once sorted by start, checking each range against the one before it is enough. The end is
    // exclusive, so ranges that touch are allowed.
    std::sort(ranges.begin(), ranges.end());
    for (size_t i = 1; i < ranges.size(); ++i)
        ASSERT_LE(ranges[i - 1].second, ranges[i].first);

    // Writes through one range's mapping land in that buffer only: fill every range with its own byte.
    for (size_t i = 0; i < count; ++i)
        std::memset(memories[i].mMapped, int(i & 0xFF), 216);
    // Read only after every range is written, so a later write that spilled over would show. Byte
    // 215 is the last of a buffer's 216; for buffer 291 it must hold 291 & 0xFF = 35.
    for (size_t i = 0; i < count; i += 97)
        EXPECT_EQ(static_cast<unsigned char*>(memories[i].mMapped)[215], i & 0xFF);

    for (size_t i = 0; i < count; ++i)
        context->destroyBuffer(buffers[i], memories[i]);
    EXPECT_EQ(buffers[0], VK_NULL_HANDLE);
    EXPECT_FALSE(memories[0]);
    // Both counters must return to their baselines: the ranges are given back, and so are blocks
    // added for them.
    EXPECT_EQ(context->getAllocator().getAllocationCount(), rangesBefore);
    EXPECT_EQ(context->getAllocator().getBlockCount(), blocksBefore);
}

TEST_F(VkMemory, FreedRangesAreReusedAndLargeImagesGetABlockOfTheirOwn)
{
    QxVkContext* context = makeContext(16, 16);
    if (!context)
        QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "the Vulkan loader lists none");
    VkImage first = VK_NULL_HANDLE;
    VkImage second = VK_NULL_HANDLE;
    QxVkAllocation firstMemory;
    QxVkAllocation secondMemory;
    const auto makeImage = [context](uint32_t size, VkImage& image, QxVkAllocation& memory) {
        return context->createImage(size, size, 1, VK_SAMPLE_COUNT_1_BIT, VK_FORMAT_R8G8B8A8_UNORM,
                                    VK_IMAGE_TILING_OPTIMAL, VK_IMAGE_USAGE_SAMPLED_BIT,
                                    VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, image, memory);
    };
    ASSERT_TRUE(makeImage(64, first, firstMemory));
    // Copied before the image goes, because the second makeImage writes its own range into
    // firstMemory.
    const VkDeviceMemory block = firstMemory.mMemory;
    const VkDeviceSize offset = firstMemory.mOffset;
    context->destroyImage(first, firstMemory);
    ASSERT_TRUE(makeImage(64, first, firstMemory));
    EXPECT_EQ(firstMemory.mMemory, block);
    EXPECT_EQ(firstMemory.mOffset, offset);

    // 4096 x 4096 x 4 bytes is 64 MiB, above half a block: its own device allocation, freed with it.
    const size_t blocks = context->getAllocator().getBlockCount();
    // The small image stays alive until the end, so its block cannot come or go here and the count
    // changes only through the large image.
    ASSERT_TRUE(makeImage(4096, second, secondMemory));
    EXPECT_EQ(context->getAllocator().getBlockCount(), blocks + 1);
    EXPECT_EQ(secondMemory.mOffset, 0u);
    context->destroyImage(second, secondMemory);
    EXPECT_EQ(context->getAllocator().getBlockCount(), blocks);
    context->destroyImage(first, firstMemory);
}

TEST_F(VkMemory, NoQualifyingMemoryTypeFailsTheRequestInsteadOfUsingTypeZero)
{
    QxVkContext* context = makeContext(16, 16);
    if (!context)
        QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "the Vulkan loader lists none");
    // Protected memory is a 1.1 feature the context never enables: no type of a 1.0 device qualifies.
    EXPECT_EQ(context->findMemoryType(~0u, VK_MEMORY_PROPERTY_PROTECTED_BIT | VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT),
              std::nullopt);
    // With no type bits set there is no candidate, even though no property is asked for. The
    // result must be empty rather than 0, since 0 is a valid type index.
    EXPECT_EQ(context->findMemoryType(0u, 0u), std::nullopt);
    // The counterpart that must succeed, so that a search which always came back empty would not
    // pass.
    ASSERT_TRUE(context->findMemoryType(~0u, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT).has_value());

    VkBuffer buffer = VK_NULL_HANDLE;
    QxVkAllocation memory;
    const size_t blocks = context->getAllocator().getBlockCount();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(context->createBuffer(64, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT,
                                       VK_MEMORY_PROPERTY_PROTECTED_BIT | VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT,
                                       buffer, memory));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("no memory type qualifies"), std::string::npos) << log;
    // A failed request leaves nothing for the caller to release: a null handle, an empty
    // allocation and an unchanged block count.
    EXPECT_EQ(buffer, VK_NULL_HANDLE);
    EXPECT_FALSE(memory);
    EXPECT_EQ(context->getAllocator().getBlockCount(), blocks);
}

TEST_F(VkMemory, CubeImagesAndTheirViewsAreMade)
{
    QxVkContext* context = makeContext(16, 16);
    if (!context)
        QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "the Vulkan loader lists none");
    VkImage image = VK_NULL_HANDLE;
    QxVkAllocation memory;
    ASSERT_TRUE(context->createCubeImage(16, 16, VK_FORMAT_R8G8B8A8_UNORM, VK_IMAGE_TILING_OPTIMAL,
                                         VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT,
                                         VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, image, memory));
    const VkImageView view =
        context->createCubeImageView(image, VK_FORMAT_R8G8B8A8_UNORM, VK_IMAGE_ASPECT_COLOR_BIT);
    EXPECT_NE(view, VK_NULL_HANDLE);
    // The view refers to the image, so it is destroyed first.
    vkDestroyImageView(context->getDevice(), view, nullptr);
    context->destroyImage(image, memory);
    // Zero sizes are refused before the driver sees them.
    EXPECT_FALSE(context->createCubeImage(0, 16, VK_FORMAT_R8G8B8A8_UNORM, VK_IMAGE_TILING_OPTIMAL,
                                          VK_IMAGE_USAGE_SAMPLED_BIT, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, image,
                                          memory));
    EXPECT_EQ(image, VK_NULL_HANDLE);
}

} // namespace
