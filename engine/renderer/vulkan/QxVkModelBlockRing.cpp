/*
 * Hands out equally spaced uniform blocks from one mapped buffer per frame slot and grows those
 * buffers with demand. resize sets the stride and the slot count, beginFrame empties a slot after
 * its fence, and allocate then gives out successive blocks while the frame is recorded. The slots
 * share mWanted, which allocate raises and each slot meets at its next beginFrame.
 */
#include "renderer/vulkan/QxVkModelBlockRing.h"

#include "renderer/vkdevice/QxVkCheckResult.h"
#include "renderer/vulkan/QxVkContext.h"

#include <algorithm>
#include <string>

namespace {

// Doubles from 1 until value is reached: 1025 gives 2048, 1024 stays 1024 and 0 gives 1. The
// second condition stops at 2^31, since one more shift would give 0 and the loop would never end.
uint32_t roundUpToPowerOfTwo(uint32_t value)
{
    uint32_t result = 1;
    while (result < value && result < (1u << 31))
        result <<= 1;
    return result;
}

} // namespace

bool QxVkModelBlockRing::createSlotBuffer(QxVkContext& context, Slot& slot, uint32_t capacity)
{
    // Zeroed before anything can fail, so a slot without a buffer reads as full and allocate tries
    // again instead of handing out a block.
    slot.mCapacity = 0;
    slot.mUsed = 0;
    if (!context.createBuffer(mStride * capacity, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT,
                              VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
                              slot.mBuffer, slot.mMemory))
        return false;
    if (!slot.mMemory.mMapped) {
        logVkProblem("the model uniform blocks got memory that is not mapped");
        context.destroyBuffer(slot.mBuffer, slot.mMemory);
        return false;
    }
    slot.mCapacity = capacity;
    return true;
}

void QxVkModelBlockRing::destroySlotBuffer(QxVkContext& context, Slot& slot)
{
    context.destroyBuffer(slot.mBuffer, slot.mMemory);
    slot.mCapacity = 0;
    slot.mUsed = 0;
}

void QxVkModelBlockRing::destroyRetired(QxVkContext& context, Slot& slot)
{
    for (Retired& retired : slot.mRetired)
        context.destroyBuffer(retired.mBuffer, retired.mMemory);
    slot.mRetired.clear();
}

void QxVkModelBlockRing::resize(QxVkContext& context, uint32_t slotCount)
{
    if (context.getPhysicalDevice() != VK_NULL_HANDLE) {
        VkPhysicalDeviceProperties properties{};
        vkGetPhysicalDeviceProperties(context.getPhysicalDevice(), &properties);
        const VkDeviceSize alignment =
            std::max<VkDeviceSize>(1, properties.limits.minUniformBufferOffsetAlignment);
        // Rounds the block size up to a multiple of the alignment: for 256, (976 + 255) / 256 = 4,
        // so the stride is 1024; for 16 it stays 976. The minimum of 1 above keeps the division
        // from seeing 0.
        mStride = (mscBlockSize + alignment - 1) / alignment * alignment;
    }
    while (mSlots.size() > slotCount) {
        destroyRetired(context, mSlots.back());
        destroySlotBuffer(context, mSlots.back());
        mSlots.pop_back();
    }
    while (mSlots.size() < slotCount) {
        mSlots.emplace_back();
        // A failure here is not final: the slot stays with capacity 0, and beginFrame or allocate
        // tries again.
        createSlotBuffer(context, mSlots.back(), mWanted);
    }
}

bool QxVkModelBlockRing::beginFrame(QxVkContext& context, uint32_t slot)
{
    if (slot >= mSlots.size())
        return false;
    Slot& current = mSlots[slot];
    destroyRetired(context, current);
    current.mUsed = 0;
    // Unlike mUsed, the demand is not reset when a larger buffer is made in mid-frame, so it
    // counts the blocks of the whole frame.
    current.mDemand = 0;
    if (current.mCapacity >= mWanted && current.mBuffer != VK_NULL_HANDLE)
        return false;
    // The slot's last frame has finished (its fence was waited for): its buffer may go.
    destroySlotBuffer(context, current);
    createSlotBuffer(context, current, mWanted);
    // Reported whether or not the new buffer could be made, as any old one is gone in both cases.
    return true;
}

bool QxVkModelBlockRing::allocate(QxVkContext& context, uint32_t slot, uint32_t& offset, void*& mapped)
{
    if (slot >= mSlots.size())
        return false;
    Slot& current = mSlots[slot];
    ++current.mDemand;
    // The 1025th request of a frame moves mWanted from 1024 to 2048. It never shrinks.
    if (current.mDemand > mWanted)
        mWanted = roundUpToPowerOfTwo(current.mDemand);
    if (current.mBuffer == VK_NULL_HANDLE || current.mUsed >= current.mCapacity) {
        // The frame's earlier draws read the full buffer: it lives until the slot's fence has signalled.
        if (current.mBuffer != VK_NULL_HANDLE) {
            current.mRetired.push_back({current.mBuffer, current.mMemory});
            current.mBuffer = VK_NULL_HANDLE;
            // The retired entry now owns the memory. If the creation below fails, a copy left in
            // the slot would be destroyed a second time later.
            current.mMemory = QxVkAllocation();
        }
        // When a 1024-block slot is full, the next draw gets max(2048, 1024 * 2) = 2048 new
        // blocks. createSlotBuffer has reset mUsed, so that draw takes offset 0 of the new buffer;
        // the earlier blocks are not copied.
        if (!createSlotBuffer(context, current, std::max(mWanted, current.mCapacity * 2)))
            return false;
    }
    const VkDeviceSize byteOffset = mStride * current.mUsed;
    ++current.mUsed;
    // Vulkan takes dynamic offsets as 32-bit values. With a stride of 1024, the fourth block lies
    // at 3 * 1024 = 3072.
    offset = static_cast<uint32_t>(byteOffset);
    mapped = static_cast<unsigned char*>(current.mMemory.mMapped) + byteOffset;
    return true;
}

VkBuffer QxVkModelBlockRing::getBuffer(uint32_t slot) const
{
    return slot < mSlots.size() ? mSlots[slot].mBuffer : VK_NULL_HANDLE;
}

uint32_t QxVkModelBlockRing::getCapacity(uint32_t slot) const
{
    return slot < mSlots.size() ? mSlots[slot].mCapacity : 0;
}

uint32_t QxVkModelBlockRing::getUsed(uint32_t slot) const
{
    return slot < mSlots.size() ? mSlots[slot].mUsed : 0;
}

size_t QxVkModelBlockRing::getRetiredCount(uint32_t slot) const
{
    return slot < mSlots.size() ? mSlots[slot].mRetired.size() : 0;
}

void QxVkModelBlockRing::cleanup(QxVkContext& context)
{
    for (Slot& slot : mSlots) {
        destroyRetired(context, slot);
        destroySlotBuffer(context, slot);
    }
    // mWanted and mStride survive, so a later resize makes its buffers at the size demand had
    // reached.
    mSlots.clear();
}
