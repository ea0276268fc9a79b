#pragma once

#include "renderer/vulkan/QxVkObject.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <vulkan/vulkan.h>

class QxShaderParameters;
class QxStateSet;
class QxTextureSampler;
class QxVkContext;
class QxVkPipelineWrapper;
class QxVkTexture;

// The Vulkan form of a state set: its fixed-function states become pipeline state (QxVkPipelineKey),
// and each frame slot gets a descriptor set (the layout of QxVkPipelineWrapper) naming the slot's camera
// block, the slot's model-block ring buffer and the texture of sampler unit 0.
//
// "The parameters" are the state set's own shader parameters; "the sampler of unit u" is their sampler of
// the unit or, when they hold none, the nearest ancestor parameters' one.
//
// Descriptor sets, per slot: allocated at the slot's first draw from the drawing pipeline's pools (all
// pipelines share one set layout), then written again only when needed: after invalidate (the state set
// changed; the renderer also invalidates every state set when the slots' buffers are replaced), or when what
// the set names differs from what was written (another texture or image view on unit 0, another ring buffer
// or camera buffer). A set already bound in the frame being recorded is never written (the frame's command
// buffer uses it); a fresh set takes its place instead, the old one staying in its pool. Unit 0 without a
// usable texture (none, not realised, not uploaded, or not of its sampler's type) binds the blank
// image, so a descriptor never names an image that is gone or null; the texture a set names is held until
// the set is written again or the state set goes, so that its view cannot be destroyed (and its handle
// reused) meanwhile. A cube sampler has no blank cube to fall back on: without a cube texture there is no
// descriptor set and the draw is refused. Render thread only.
class QxVkStateSet : public QxVkObject
{
public:
    QxVkStateSet(QxVkRenderer* renderer, const QxStateSet* stateSet);

    // Enables the textures of the sampler units the back end binds (0 to 3): a 2D sampler's 2D texture, a
    // cube sampler's cube texture; other units are emptied in the render state. Then records the state set
    // and its parameters in the renderer's render state. The second argument is not used: the object enables its
    // own state set.
    void enable(QxRenderer* renderer, const QxStateSet* stateSet) override;
    // Every slot writes its descriptor set again at its next draw.
    void invalidate() override;
    void release() override;

    // The descriptor set of the frame being recorded, allocated from `pipeline` on first use of the slot and
    // written when needed (see above); null, with one warning per cause, when there is no frame, no camera or
    // model buffer, no blank image, a cube sampler without cube texture, or no set could be allocated.
    VkDescriptorSet prepareDescriptorSet(QxVkContext& context, QxVkPipelineWrapper& pipeline);

    // The steps of the programs the parameters' values leave with nothing to do now
    // (QxVkPipelineKey::IdleStep: an identity colour matrix, a white uniform colour, opaque alphas), read as the
    // model block is filled (a value missing or of the wrong size counts as its default). Once a value has
    // shown otherwise, its step stays on for good, so that a fade or a tint going and coming does not switch
    // pipelines frame by frame.
    unsigned idleSteps();
    // The texture the descriptor set names on unit 0 is one whose every texel is opaque
    // (QxVkTexture::isOpaque); false while it names the blank image.
    bool hasOpaqueTexture() const;
    // Projection x view (QxVkContext::getCameraProduct) of the camera the set names: the GUI camera for
    // parameters that declare "cGUI", the sky camera for "cSky", else the scene's.
    const double* getCameraProduct(const QxVkContext& context) const;

    const QxStateSet* getStateSet() const { return mStateSet; }
    // The slot's descriptor set (null before its first draw or outside the slots).
    VkDescriptorSet getDescriptorSet(uint32_t slot) const;
    bool isDirty(uint32_t slot) const;
    // The image view the slot's set names at binding 2 (null before the set is written).
    VkImageView getImageView(uint32_t slot) const;
    // Descriptor-set writes and allocations so far.
    uint64_t getWriteCount() const { return mWriteCount; }
    uint64_t getAllocationCount() const { return mAllocationCount; }

private:
    // What a descriptor set names.
    struct Bindings
    {
        VkBuffer mCamera = VK_NULL_HANDLE;
        VkBuffer mModel = VK_NULL_HANDLE;
        VkImageView mView = VK_NULL_HANDLE;
        VkSampler mSampler = VK_NULL_HANDLE;

        bool operator==(const Bindings& other) const
        {
            return mCamera == other.mCamera && mModel == other.mModel && mView == other.mView &&
                   mSampler == other.mSampler;
        }
    };

    struct Slot
    {
        VkDescriptorSet mSet = VK_NULL_HANDLE;
        bool mDirty = true;
        // The serial of the last frame that bound the set (0: none).
        uint64_t mFrame = 0;
        Bindings mWritten;
        // The texture the set names, kept alive while it does.
        std::shared_ptr<QxVkObject> mTexture;
    };

    // The texture of unit 0 a set names: the sampler's texture realised by this renderer as a texture of the
    // sampler's type (2D or cube), ready and shared; null otherwise.
    const QxVkTexture* findTexture() const;
    // What the slot's set should name now; false (logged once) when a binding has nothing to name.
    bool findBindings(QxVkContext& context, uint32_t slot, Bindings& bindings,
                      std::shared_ptr<QxVkObject>& texture) const;
    void write(QxVkContext& context, const Slot& slot) const;

    const QxStateSet* mStateSet;
    std::vector<Slot> mSlots;
    // The idle steps some value has already denied.
    unsigned mStepsSeen = 0;
    uint64_t mWriteCount = 0;
    uint64_t mAllocationCount = 0;
};
