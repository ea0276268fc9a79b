/*
 * Serves memory requests by cutting ranges out of blocks, each block being one device allocation
 * of one memory type. allocate picks the type, then searches the shared blocks first fit and makes
 * a new block when none has room; free returns the range, merges it with its free neighbours and
 * releases a block that has become empty. Host-visible blocks are mapped once for their whole
 * life, so a range's address is the block's address plus its offset. init must come first, and the
 * blocks must be released while the device still exists.
 */
#include "renderer/vkdevice/QxVkMemoryAllocator.h"

#include "renderer/vkdevice/QxVkCheckResult.h"
#include "renderer/vkdevice/QxVkDeviceChoice.h"

#include <algorithm>
#include <cassert>
#include <map>
#include <sstream>

// One device allocation and the free ranges in it (offset -> size, neighbours always merged).
struct QxVkMemoryBlock
{
    VkDeviceMemory mMemory = VK_NULL_HANDLE;
    // Shared blocks have exactly the allocator's mBlockSize; allocate tells them from blocks made
    // for one large resource by this.
    VkDeviceSize mSize = 0;
    uint32_t mMemoryType = 0;
    // Address of the block's first byte; null when the memory type is not host-visible.
    void* mMapped = nullptr;
    std::map<VkDeviceSize, VkDeviceSize> mFree;
    // Ranges handed out and not yet given back; the block is released when this returns to 0.
    size_t mUsed = 0;
};

namespace {

VkDeviceSize alignUp(VkDeviceSize value, VkDeviceSize alignment)
{
    // Division instead of a bit mask, so the alignment need not be a power of two: 1000 aligned to
    // 256 gives 1255 / 256 * 256 = 1024. An alignment of 0 or 1 leaves the value alone.
    return alignment <= 1 ? value : (value + alignment - 1) / alignment * alignment;
}

// First fit: the lowest aligned offset at which `size` bytes fit into one free range.
bool takeRange(QxVkMemoryBlock& block, VkDeviceSize size, VkDeviceSize alignment, VkDeviceSize& offset)
{
    for (auto it = block.mFree.begin(); it != block.mFree.end(); ++it) {
        // With a free range at 100 of 1000 bytes, a request for 256 bytes aligned to 256 starts at
        // 256. The range is replaced by 100 (156 bytes) and 512 (588 bytes), so the alignment gap
        // stays usable.
        const VkDeviceSize start = alignUp(it->first, alignment);
        const VkDeviceSize end = it->first + it->second;
        // Aligning can move the start past the end; that is tested first because the unsigned
        // subtraction would wrap.
        if (start > end || end - start < size)
            continue;
        // Read before the erase, which invalidates the iterator.
        const VkDeviceSize rangeStart = it->first;
        block.mFree.erase(it);
        if (start > rangeStart)
            block.mFree[rangeStart] = start - rangeStart;
        if (start + size < end)
            block.mFree[start + size] = end - (start + size);
        offset = start;
        return true;
    }
    return false;
}

void giveRange(QxVkMemoryBlock& block, VkDeviceSize offset, VkDeviceSize size)
{
    // The first free range at or behind the returned one. Merging with it first lets the enlarged
    // range then join the one before: with 0 (256 bytes) and 512 (256 bytes) free, returning 256
    // (256 bytes) leaves a single range at 0 of 768 bytes.
    auto next = block.mFree.lower_bound(offset);
    // The two asserts catch a range that overlaps free space, such as one given back twice.
    assert(next == block.mFree.end() || next->first >= offset + size);
    if (next != block.mFree.end() && next->first == offset + size) {
        size += next->second;
        next = block.mFree.erase(next);
    }
    if (next != block.mFree.begin()) {
        auto previous = std::prev(next);
        assert(previous->first + previous->second <= offset);
        if (previous->first + previous->second == offset) {
            previous->second += size;
            return;
        }
    }
    block.mFree[offset] = size;
}

} // namespace

QxVkMemoryAllocator::QxVkMemoryAllocator() = default;

QxVkMemoryAllocator::~QxVkMemoryAllocator()
{
    cleanup();
}

void QxVkMemoryAllocator::init(VkPhysicalDevice physicalDevice, VkDevice device, VkDeviceSize blockSize)
{
    mDevice = device;
    vkGetPhysicalDeviceMemoryProperties(physicalDevice, &mMemoryProperties);
    VkPhysicalDeviceProperties properties{};
    vkGetPhysicalDeviceProperties(physicalDevice, &properties);
    // At least 1, so that rounding to the granularity or atom size has a usable divisor.
    mGranularity = std::max<VkDeviceSize>(1, properties.limits.bufferImageGranularity);
    mAtomSize = std::max<VkDeviceSize>(1, properties.limits.nonCoherentAtomSize);
    mBlockSize = std::max<VkDeviceSize>(blockSize, 4096);
}

bool QxVkMemoryAllocator::allocateBlock(uint32_t memoryType, VkDeviceSize size, QxVkMemoryBlock*& block)
{
    VkMemoryAllocateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    info.allocationSize = size;
    info.memoryTypeIndex = memoryType;
    // The unique_ptr frees only the bookkeeping on an early return; the device memory has to be
    // freed by hand when mapping fails.
    auto created = std::make_unique<QxVkMemoryBlock>();
    if (checkVkResult(vkAllocateMemory(mDevice, &info, nullptr, &created->mMemory),
                      "engine/renderer/vkdevice/QxVkMemoryAllocator", __LINE__, "allocateBlock",
                      "vkAllocateMemory(mDevice, &lAllocateInfo, nullptr, &lBlock->mMemory)") != VK_SUCCESS)
        return false;
    created->mSize = size;
    created->mMemoryType = memoryType;
    created->mFree[0] = size;
    // Vulkan does not allow a memory object to be mapped again while it is mapped, so the block is
    // mapped once as a whole and its ranges share that mapping.
    if (mMemoryProperties.memoryTypes[memoryType].propertyFlags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) {
        if (checkVkResult(vkMapMemory(mDevice, created->mMemory, 0, VK_WHOLE_SIZE, 0, &created->mMapped),
                          "engine/renderer/vkdevice/QxVkMemoryAllocator", __LINE__, "allocateBlock",
                          "vkMapMemory(mDevice, lBlock->mMemory, 0, VK_WHOLE_SIZE, 0, &lBlock->mMapped)") !=
            VK_SUCCESS) {
            vkFreeMemory(mDevice, created->mMemory, nullptr);
            return false;
        }
    }
    // The block lives on the heap, so this pointer, and those kept in allocations, stay valid when
    // mBlocks grows.
    block = created.get();
    mBlocks.push_back(std::move(created));
    return true;
}

bool QxVkMemoryAllocator::allocate(const VkMemoryRequirements& requirements, VkMemoryPropertyFlags properties,
                                   QxVkAllocation& allocation)
{
    allocation = QxVkAllocation();
    if (mDevice == VK_NULL_HANDLE || requirements.size == 0)
        return false;
    const std::optional<uint32_t> type =
        QxVkDeviceChoice::findMemoryType(mMemoryProperties, requirements.memoryTypeBits, properties);
    if (!type) {
        std::ostringstream text;
        text << "no memory type qualifies (type bits 0x" << std::hex << requirements.memoryTypeBits
             << ", properties 0x" << properties << ")";
        logVkProblem(text.str());
        return false;
    }
    // Start and size are both rounded to the granularity, so no two ranges share a granule. With a
    // granularity of 1024, a request for 1500 bytes aligned to 256 becomes 2048 bytes aligned to
    // 1024.
    const VkDeviceSize alignment = std::max(requirements.alignment, mGranularity);
    const VkDeviceSize size = alignUp(requirements.size, mGranularity);
    QxVkMemoryBlock* block = nullptr;
    VkDeviceSize offset = 0;
    // With the default 16 MiB blocks, a request of exactly 8 MiB still shares a block; a larger
    // one gets its own.
    if (size <= mBlockSize / 2) {
        for (const std::unique_ptr<QxVkMemoryBlock>& candidate : mBlocks) {
            // takeRange must be tested last, because it changes the block when it succeeds.
            if (candidate->mMemoryType == *type && candidate->mSize == mBlockSize &&
                takeRange(*candidate, size, alignment, offset)) {
                block = candidate.get();
                break;
            }
        }
        if (!block) {
            if (!allocateBlock(*type, mBlockSize, block))
                return false;
            // Cannot fail: the new block is one free range from offset 0, and the request is at
            // most half of it.
            takeRange(*block, size, alignment, offset);
        }
    } else {
        // Large resources get a block of their own, exactly their size.
        if (!allocateBlock(*type, size, block))
            return false;
        // Takes the whole block at offset 0, which meets every alignment.
        takeRange(*block, size, 1, offset);
    }
    ++block->mUsed;
    ++mAllocationCount;
    allocation.mMemory = block->mMemory;
    allocation.mOffset = offset;
    // The rounded size, not the requested one: free hands it to giveRange, which must get back
    // exactly what was taken.
    allocation.mSize = size;
    allocation.mMemoryType = *type;
    allocation.mBlock = block;
    if (block->mMapped)
        allocation.mMapped = static_cast<unsigned char*>(block->mMapped) + offset;
    return true;
}

void QxVkMemoryAllocator::free(QxVkAllocation& allocation)
{
    QxVkMemoryBlock* block = allocation.mBlock;
    if (!block) {
        allocation = QxVkAllocation();
        return;
    }
    giveRange(*block, allocation.mOffset, allocation.mSize);
    --block->mUsed;
    --mAllocationCount;
    allocation = QxVkAllocation();
    if (block->mUsed > 0)
        return;
    auto it = std::find_if(mBlocks.begin(), mBlocks.end(),
                           [block](const std::unique_ptr<QxVkMemoryBlock>& held) { return held.get() == block; });
    assert(it != mBlocks.end());
    if (block->mMapped)
        vkUnmapMemory(mDevice, block->mMemory);
    vkFreeMemory(mDevice, block->mMemory, nullptr);
    mBlocks.erase(it);
}

void QxVkMemoryAllocator::flush(const QxVkAllocation& allocation)
{
    if (!allocation.mBlock || (mMemoryProperties.memoryTypes[allocation.mMemoryType].propertyFlags &
                               VK_MEMORY_PROPERTY_HOST_COHERENT_BIT))
        return;
    // Flushed ranges must start and end on multiples of nonCoherentAtomSize (or end at the block's end).
    const VkDeviceSize start = allocation.mOffset / mAtomSize * mAtomSize;
    // With an atom size of 64, a range at 100 of 50 bytes is flushed as 64 to 192.
    const VkDeviceSize end =
        std::min(alignUp(allocation.mOffset + allocation.mSize, mAtomSize), allocation.mBlock->mSize);
    VkMappedMemoryRange range{};
    range.sType = VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE;
    range.memory = allocation.mMemory;
    range.offset = start;
    // The block's size need not be a multiple of the atom size, so a range that reaches the end is
    // given as VK_WHOLE_SIZE.
    range.size = end == allocation.mBlock->mSize ? VK_WHOLE_SIZE : end - start;
    vkFlushMappedMemoryRanges(mDevice, 1, &range);
}

void QxVkMemoryAllocator::cleanup()
{
    for (const std::unique_ptr<QxVkMemoryBlock>& block : mBlocks) {
        if (block->mMapped)
            vkUnmapMemory(mDevice, block->mMemory);
        vkFreeMemory(mDevice, block->mMemory, nullptr);
    }
    // With the list empty, a second cleanup, such as the destructor's, makes no Vulkan call.
    mBlocks.clear();
    mAllocationCount = 0;
}
