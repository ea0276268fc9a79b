#pragma once

#include "renderer/vkdevice/QxVkMemoryAllocator.h"

#include <cstdint>
#include <vector>

#include <vulkan/vulkan.h>

class QxVkContext;

// The model uniform blocks of the draws, one ring per frame slot: a host-visible, host-coherent buffer of
// equally spaced blocks (QxVkModelBlockRing::getStride apart, a multiple of the device's dynamic-offset
// alignment). Every draw takes a block of its own and binds it by dynamic offset, so two draws of one state
// set in a frame each read their own values. A slot's blocks are written while its frame is recorded and
// read when it executes; they are reused only after the slot's fence has signalled (beginFrame).
//
// A frame that asks for more blocks than its slot holds never loses a draw: the slot gets a larger buffer at
// once, the full one retired until the slot next comes round (the frame's commands read it), and the rest of
// the frame's blocks come from the new buffer. Descriptor sets that name the slot's buffer see the change
// (getBuffer differs from what they name) and take a fresh set, since one already bound in the frame may
// not be written. Every other slot grows to the largest demand seen when it next comes round, and beginFrame
// says so. Render thread only.
class QxVkModelBlockRing
{
public:
    // The block: ModelUniforms of the scene program (std140), column-major 4 x 4 matrices, vectors and floats.
    // The alpha reference and the fog follow the colour members; the material and the lights come next,
    // written only for a pipeline that lights, and P x V x W ends the block, written only for a pipeline
    // that places vertices by it (QxVkPipelineKey::mPVWMatrix).
    static constexpr uint32_t mscBlockSize = 976;
    static constexpr uint32_t mscWMatrixOffset = 0;
    static constexpr uint32_t mscDiffuseMatrixOffset = 64;
    static constexpr uint32_t mscUniformColorOffset = 128;
    static constexpr uint32_t mscCMatrixOffset = 144;
    static constexpr uint32_t mscLayerAlphaOffset = 208;
    static constexpr uint32_t mscAlphaOffset = 212;
    static constexpr uint32_t mscAlphaRefOffset = 216;
    static constexpr uint32_t mscFogColorOffset = 224;
    // Start, end and density, floats.
    static constexpr uint32_t mscFogOffset = 240;
    // A 32-bit integer.
    static constexpr uint32_t mscNumLightsOffset = 252;
    // Ambient, diffuse, specular and emission colours, then the shininess.
    static constexpr uint32_t mscMaterialOffset = 256;
    static constexpr uint32_t mscLightsOffset = 336;
    // A light: position, direction, cutoff, exponent, the three attenuations, ambient, diffuse and specular.
    static constexpr uint32_t mscLightSize = 96;
    static constexpr uint32_t mscPVWMatrixOffset = 912;
    // Blocks per slot at first.
    static constexpr uint32_t mscInitialBlocks = 1024;

    QxVkModelBlockRing() = default;
    QxVkModelBlockRing(const QxVkModelBlockRing&) = delete;
    QxVkModelBlockRing& operator=(const QxVkModelBlockRing&) = delete;

    // Gives every slot of the context (its frame-slot count) a buffer of the wanted size and drops the
    // buffers of slots that went. Call while no frame of a dropped slot is in flight (device idle).
    void resize(QxVkContext& context, uint32_t slotCount);
    // At the start of the slot's frame, after its fence: destroys the buffers the slot retired in its last
    // frame, empties the slot's ring and grows its buffer when an earlier frame asked for more blocks than it
    // holds. True when the slot's buffer was replaced.
    bool beginFrame(QxVkContext& context, uint32_t slot);
    // The next block of the slot: its offset in the slot's buffer (getBuffer, which a full slot replaces here
    // by a larger one) and its mapped bytes. False only when the slot does not exist or no buffer could be
    // made.
    bool allocate(QxVkContext& context, uint32_t slot, uint32_t& offset, void*& mapped);

    VkBuffer getBuffer(uint32_t slot) const;
    VkDeviceSize getStride() const { return mStride; }
    uint32_t getCapacity(uint32_t slot) const;
    uint32_t getUsed(uint32_t slot) const;
    // Buffers the slot filled in its current frame and gave up for a larger one.
    size_t getRetiredCount(uint32_t slot) const;
    uint32_t getSlotCount() const { return static_cast<uint32_t>(mSlots.size()); }

    // Destroys every buffer (device idle).
    void cleanup(QxVkContext& context);

private:
    struct Retired
    {
        VkBuffer mBuffer = VK_NULL_HANDLE;
        QxVkAllocation mMemory;
    };

    struct Slot
    {
        VkBuffer mBuffer = VK_NULL_HANDLE;
        QxVkAllocation mMemory;
        uint32_t mCapacity = 0;
        uint32_t mUsed = 0;
        // Blocks asked for in the current frame.
        uint32_t mDemand = 0;
        // Full buffers of the current frame, read by its commands until the slot's fence has signalled.
        std::vector<Retired> mRetired;
    };

    bool createSlotBuffer(QxVkContext& context, Slot& slot, uint32_t capacity);
    void destroySlotBuffer(QxVkContext& context, Slot& slot);
    void destroyRetired(QxVkContext& context, Slot& slot);

    std::vector<Slot> mSlots;
    VkDeviceSize mStride = 256;
    // Blocks every slot should hold: the largest demand of a frame seen so far, rounded up to a power of two.
    uint32_t mWanted = mscInitialBlocks;
};
