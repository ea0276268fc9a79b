#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <vulkan/vulkan.h>

struct QxVkMemoryBlock;

// A range of device memory handed out by QxVkMemoryAllocator: bind the resource to mMemory at mOffset. For
// host-visible memory mMapped points at the range's first byte (the whole block stays mapped while it
// exists; never call vkMapMemory on mMemory, which other ranges share). Empty (mMemory null) when nothing
// was allocated.
struct QxVkAllocation
{
    VkDeviceMemory mMemory = VK_NULL_HANDLE;
    VkDeviceSize mOffset = 0;
    VkDeviceSize mSize = 0;
    void* mMapped = nullptr;
    uint32_t mMemoryType = 0;
    QxVkMemoryBlock* mBlock = nullptr;

    explicit operator bool() const { return mMemory != VK_NULL_HANDLE; }
};

// Sub-allocates buffers and images from large device-memory blocks, so that the number of device
// allocations stays far below maxMemoryAllocationCount however many objects exist. A block holds ranges of
// one memory type; a request larger than half a block gets a block of its own. Every range starts at a
// multiple of its alignment and of bufferImageGranularity, so linear and optimal resources may share a
// block. A block is given back to the device when its last range is freed.
// Render thread only (no lock); every allocation must be freed before cleanup.
class QxVkMemoryAllocator
{
public:
    static constexpr VkDeviceSize mscDefaultBlockSize = 16u << 20;

    QxVkMemoryAllocator();
    QxVkMemoryAllocator(const QxVkMemoryAllocator&) = delete;
    QxVkMemoryAllocator& operator=(const QxVkMemoryAllocator&) = delete;
    ~QxVkMemoryAllocator();

    // Reads the device's memory types and granularity. Nothing else works before it.
    void init(VkPhysicalDevice physicalDevice, VkDevice device, VkDeviceSize blockSize = mscDefaultBlockSize);

    // A range for the requirements in the first memory type that the requirements allow and that has every
    // property bit. False, with `allocation` empty and one line logged, when no type qualifies or the device
    // refuses a block.
    bool allocate(const VkMemoryRequirements& requirements, VkMemoryPropertyFlags properties,
                  QxVkAllocation& allocation);
    // Gives the range back and empties `allocation`; an empty allocation is ignored.
    void free(QxVkAllocation& allocation);
    // Makes host writes to a range of non-coherent memory visible to the device (nothing for coherent).
    void flush(const QxVkAllocation& allocation);

    // Device allocations made and still held (blocks), and ranges handed out and not freed.
    size_t getBlockCount() const { return mBlocks.size(); }
    size_t getAllocationCount() const { return mAllocationCount; }

    // Frees every block; ranges still handed out become invalid.
    void cleanup();

private:
    bool allocateBlock(uint32_t memoryType, VkDeviceSize size, QxVkMemoryBlock*& block);

    VkDevice mDevice = VK_NULL_HANDLE;
    VkPhysicalDeviceMemoryProperties mMemoryProperties{};
    VkDeviceSize mGranularity = 1;
    VkDeviceSize mAtomSize = 1;
    VkDeviceSize mBlockSize = mscDefaultBlockSize;
    std::vector<std::unique_ptr<QxVkMemoryBlock>> mBlocks;
    size_t mAllocationCount = 0;
};
