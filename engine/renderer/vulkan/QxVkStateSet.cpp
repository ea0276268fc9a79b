/*
 * Turns an engine state set into what a Vulkan draw needs: bound texture units, hints for the
 * pipeline key and a descriptor set holding camera, model block and image. enable() fills the
 * render state's units and makes the state set current; prepareDescriptorSet() later gathers the
 * bindings for the current frame slot and reuses, rewrites or allocates that slot's set. Each
 * frame slot has its own entry, so a set that an unfinished frame may still read is left alone
 * while another slot's is written. When the bindings cannot be completed, the result is a null
 * handle and the draw is refused.
 */
#include "renderer/vulkan/QxVkStateSet.h"

#include "renderer/vulkan/QxVkContext.h"
#include "renderer/vulkan/QxVkModelBlockRing.h"
#include "renderer/vulkan/QxVkPipelineKey.h"
#include "renderer/vulkan/QxVkPipelineWrapper.h"
#include "renderer/vulkan/QxVkRenderState.h"
#include "renderer/vulkan/QxVkRenderer.h"
#include "renderer/vulkan/QxVkTexture2D.h"
#include "renderer/vulkan/QxVkTextureCube.h"
#include "renderstates/QxStateSet.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "textures/QxGraphicsTexture.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureCube.h"
#include "textures/QxTextureSampler.h"

#include <algorithm>

namespace {

// Null parameters count as having no values, and a negative index means the name is absent.
bool hasValue(const QxShaderParameters* parameters, const char* name)
{
    return parameters && parameters->getValueIndex(name) >= 0;
}

// The floats of the value of `name` when it has `count` of them, as the model block takes it; null otherwise
// (the block then holds the default).
const float* findFloats(const QxShaderParameters* parameters, const char* name, int count)
{
    const int index = parameters ? parameters->getValueIndex(name) : -1;
    const QxShaderValue* value = index >= 0 ? parameters->getValue(index) : nullptr;
    // The component count must match exactly, since callers index the result without further
    // checks: a three-component "uUniformColor" gives null and is treated like a missing one.
    // Integer values are turned away because the data is handed out as floats.
    const bool usable = value && value->getKind() != QxShaderValue::eCT_Int1 && value->getData() &&
                        value->getComponentCount() == count;
    return usable ? value->getFloats() : nullptr;
}

} // namespace

QxVkStateSet::QxVkStateSet(QxVkRenderer* renderer, const QxStateSet* stateSet)
    : QxVkObject(renderer), mStateSet(stateSet)
{}

// Works on the state set given at construction; both arguments are ignored.
void QxVkStateSet::enable(QxRenderer*, const QxStateSet*)
{
    if (!mStateSet)
        return;
    const QxShaderParameters* parameters = mStateSet->getShaderParameters();
    // Samplers beyond the render state's units are dropped. The loop still visits every unit, so
    // those without a sampler are cleared of what an earlier pass left there.
    const int units = parameters ? std::min(parameters->getSamplerCount(), QxVkRenderState::mscTextureUnits) : 0;
    QxVkRenderState* state = static_cast<QxVkRenderState*>(mVkRenderer->getRenderState());
    for (int unit = 0; unit < QxVkRenderState::mscTextureUnits; ++unit) {
        const QxTextureSampler* sampler = unit < units ? parameters->getSampler(unit) : nullptr;
        const QxGraphicsTexture* texture = sampler ? sampler->getTexture() : nullptr;
        // A unit this pass does not fill must not pass for bound with another pass's texture.
        state->clearTextureUnit(unit);
        if (!texture)
            continue;
        // A sampler of no type, or of another type than its texture, binds nothing (as in the other back end).
        const QxTextureCube* cube = texture->asTextureCube();
        const QxTexture2D* plain = texture->asTexture2D();
        if (sampler->getType() == QxTextureSampler::eST_Cube && cube)
            mVkRenderer->enable(cube, unit);
        else if (sampler->getType() == QxTextureSampler::eST_2D && plain)
            mVkRenderer->enable(plain, unit);
    }
    mVkRenderer->setStateSet(mStateSet);
    mVkRenderer->setShaderParameters(parameters);
}

// The sets stay allocated. Each slot keeps its own flag, so a slot is rewritten when its turn
// comes and not while another frame may be reading it.
void QxVkStateSet::invalidate()
{
    for (Slot& slot : mSlots)
        slot.mDirty = true;
}

// Nothing touches the members after this call, since the renderer may let go of this object in it.
void QxVkStateSet::release()
{
    mVkRenderer->releaseObject(mStateSet, this);
}

// Reports which shader steps would change nothing with the present values. The answer is sticky:
// once a step has been needed it is never reported idle again for this object. An alpha going 1,
// 0.5, 1 gives idle, needed, needed, so a flag changes at most once.
unsigned QxVkStateSet::idleSteps()
{
    using Key = QxVkPipelineKey;
    const QxShaderParameters* parameters = mStateSet ? mStateSet->getShaderParameters() : nullptr;
    unsigned idle = 0;
    if (!(mStepsSeen & Key::eIdentityColorMatrix)) {
        bool identity = true;
        // In a 16-float matrix the diagonal sits at indices 0, 5, 10 and 15, the multiples of 5;
        // those must be 1 and the rest 0. The comparison is exact, and a missing matrix counts as
        // identity.
        if (const float* matrix = findFloats(parameters, "uCMatrix", 16))
            for (int i = 0; identity && i < 16; ++i)
                identity = matrix[i] == (i % 5 == 0 ? 1.0f : 0.0f);
        idle |= identity ? Key::eIdentityColorMatrix : 0u;
    }
    const float* colour = findFloats(parameters, "uUniformColor", 4);
    if (!(mStepsSeen & Key::eWhiteUniformColor)) {
        const bool white =
            !colour || (colour[0] == 1.0f && colour[1] == 1.0f && colour[2] == 1.0f && colour[3] == 1.0f);
        idle |= white ? Key::eWhiteUniformColor : 0u;
    }
    if (!(mStepsSeen & Key::eOpaqueValues)) {
        const float* layerAlpha = findFloats(parameters, "uLayerAlpha", 1);
        const float* alpha = findFloats(parameters, "uAlpha", 1);
        // The colour's alpha counts for both this test and the white one: (1, 1, 1, 0.5) makes
        // both steps needed, while (0.5, 0.5, 0.5, 1) fails only the white test. Missing values
        // count as 1.
        const bool opaque =
            (!colour || colour[3] == 1.0f) && (!layerAlpha || *layerAlpha == 1.0f) && (!alpha || *alpha == 1.0f);
        idle |= opaque ? Key::eOpaqueValues : 0u;
    }
    // Every step not idle now is remembered. If only the white test failed, its bit alone is
    // added; steps seen earlier have no bit in idle, so they stay remembered.
    mStepsSeen |= (Key::eIdentityColorMatrix | Key::eWhiteUniformColor | Key::eOpaqueValues) & ~idle;
    return idle;
}

// False also when no usable texture is found, even though the draw may then sample the blank
// image.
bool QxVkStateSet::hasOpaqueTexture() const
{
    const QxVkTexture* texture = findTexture();
    return texture && texture->isOpaque();
}

const double* QxVkStateSet::getCameraProduct(const QxVkContext& context) const
{
    const QxShaderParameters* parameters = mStateSet ? mStateSet->getShaderParameters() : nullptr;
    // "cGUI" wins over "cSky" when a pass declares both. findBindings chooses the camera buffer in
    // the same order, and the two must stay alike or this product would belong to another camera
    // than the one bound.
    return context.getCameraProduct(hasValue(parameters, "cGUI")   ? QxVkContext::eGUICamera
                                    : hasValue(parameters, "cSky") ? QxVkContext::eSkyCamera
                                                                   : QxVkContext::eSceneCamera);
}

VkDescriptorSet QxVkStateSet::getDescriptorSet(uint32_t slot) const
{
    // The slots are sized by prepareDescriptorSet, so before its first call each index is out of
    // range and gives a null handle.
    return slot < mSlots.size() ? mSlots[slot].mSet : VK_NULL_HANDLE;
}

bool QxVkStateSet::isDirty(uint32_t slot) const
{
    // A slot not yet known counts as dirty, as nothing has been written for it.
    return slot < mSlots.size() ? mSlots[slot].mDirty : true;
}

VkImageView QxVkStateSet::getImageView(uint32_t slot) const
{
    // This is the view last written to the slot's set, which can differ from the one findTexture
    // would choose now.
    return slot < mSlots.size() ? mSlots[slot].mWritten.mView : VK_NULL_HANDLE;
}

// Only sampler 0 matters here, because the descriptor set has a single image binding. Null means
// there is no texture fit to sample, and the caller decides between the blank image and refusing.
const QxVkTexture* QxVkStateSet::findTexture() const
{
    const QxShaderParameters* parameters = mStateSet ? mStateSet->getShaderParameters() : nullptr;
    const QxTextureSampler* sampler =
        parameters && parameters->getSamplerCount() > 0 ? parameters->getSampler(0) : nullptr;
    const bool cube = sampler && sampler->getType() == QxTextureSampler::eST_Cube;
    const bool plain = sampler && sampler->getType() == QxTextureSampler::eST_2D;
    const QxGraphicsTexture* engineTexture = sampler ? sampler->getTexture() : nullptr;
    QxGraphicsObject* realised = engineTexture ? engineTexture->getRealisation() : nullptr;
    // An engine texture may be realised by another renderer, whose objects must not be taken for
    // this one's.
    if (!realised || realised->getRenderer() != mVkRenderer || !(cube || plain))
        return nullptr;
    // The dynamic cast gives null when the sampler's type and the realised texture disagree, so a
    // cube sampler on a 2D texture finds nothing.
    const QxVkTexture* candidate = cube ? static_cast<const QxVkTexture*>(dynamic_cast<QxVkTextureCube*>(realised))
                                        : static_cast<const QxVkTexture*>(dynamic_cast<QxVkTexture2D*>(realised));
    // findBindings calls shared_from_this() on the result, which requires an object owned by a
    // shared pointer.
    return candidate && candidate->isReady() && candidate->isShared() ? candidate : nullptr;
}

// On true the bindings are complete, and texture holds the owner of the view, or stays null for
// the blank image. On false the bindings may be half filled and must not be used.
bool QxVkStateSet::findBindings(QxVkContext& context, uint32_t slot, Bindings& bindings,
                                std::shared_ptr<QxVkObject>& texture) const
{
    const QxVkFrameData& frame = context.getFrameData();
    const QxShaderParameters* parameters = mStateSet ? mStateSet->getShaderParameters() : nullptr;
    // The camera: screen space for passes that declare "cGUI", the sky camera for "cSky", else the scene's.
    bindings.mCamera = hasValue(parameters, "cGUI")   ? frame.mGUICameraUbo
                       : hasValue(parameters, "cSky") ? frame.mSkyCameraUbo
                                                      : frame.mCameraUbo;
    bindings.mModel = mVkRenderer->getModelBlocks().getBuffer(slot);
    if (bindings.mCamera == VK_NULL_HANDLE || bindings.mModel == VK_NULL_HANDLE) {
        mVkRenderer->warnOnce("state set buffers",
                              "a draw is refused: its frame slot has no camera or model buffer");
        return false;
    }

    const QxTextureSampler* sampler =
        parameters && parameters->getSamplerCount() > 0 ? parameters->getSampler(0) : nullptr;
    const bool cube = sampler && sampler->getType() == QxTextureSampler::eST_Cube;
    const bool plain = sampler && sampler->getType() == QxTextureSampler::eST_2D;
    const QxGraphicsTexture* engineTexture = sampler ? sampler->getTexture() : nullptr;
    if (const QxVkTexture* usable = findTexture()) {
        bindings.mView = usable->getImageView();
        bindings.mSampler = usable->getSampler();
        // A 2D texture is sampled as the pass's sampler asks, as in the other back end.
        if (plain) {
            // engineTexture cannot be null here, since findTexture starts from the same sampler
            // and returns null without one.
            const QxVkSamplerCache::Settings settings = QxVkSamplerCache::choose(
                sampler, QxVkSamplerCache::samplesMipLevels(*engineTexture, usable->getMipLevels()));
            // If the cache has no sampler to give, the texture's own one set above stays in use.
            if (const VkSampler chosen = mVkRenderer->getSamplers().get(context.getDevice(), settings))
                bindings.mSampler = chosen;
        }
        // The slot keeps this reference next to the written set, so the view named there does not
        // lose its texture while the slot still refers to it.
        texture = std::const_pointer_cast<QxVkObject>(usable->shared_from_this());
        return true;
    }
    if (cube) {
        mVkRenderer->warnOnce("cube sampler without cube",
                              "a draw is refused: its cube sampler has no usable cube texture");
        return false;
    }
    bindings.mView = context.getBlankImageView();
    bindings.mSampler = context.getBlankSampler();
    if (bindings.mView == VK_NULL_HANDLE || bindings.mSampler == VK_NULL_HANDLE) {
        mVkRenderer->warnOnce("no blank image", "a draw is refused: there is no blank image to sample");
        return false;
    }
    return true;
}

// Must be called for each draw, as the bindings can change between two draws of one frame. The
// pipeline is used only when a new set has to be allocated.
VkDescriptorSet QxVkStateSet::prepareDescriptorSet(QxVkContext& context, QxVkPipelineWrapper& pipeline)
{
    const QxVkFrameData& frame = context.getFrameData();
    const uint32_t slotCount = context.getFrameSlotCount();
    // A serial of 0 or a slot beyond the count means there is no frame to prepare for; this
    // refusal gives no warning.
    if (frame.mFrameSerial == 0 || frame.mInFlightFrame >= slotCount)
        return VK_NULL_HANDLE;
    // Slots follow the swapchain's image count; new ones start empty and dirty.
    if (mSlots.size() != slotCount)
        mSlots.resize(slotCount);
    // Taken after the resize, which can move the entries and would leave an earlier reference
    // dangling.
    Slot& slot = mSlots[frame.mInFlightFrame];

    Bindings bindings;
    std::shared_ptr<QxVkObject> texture;
    if (!findBindings(context, frame.mInFlightFrame, bindings, texture))
        return VK_NULL_HANDLE;
    if (slot.mSet != VK_NULL_HANDLE && !slot.mDirty && slot.mWritten == bindings) {
        // Reuse counts as use in this frame. Without this, a later draw with other bindings would
        // rewrite a set that the frame's commands already refer to.
        slot.mFrame = frame.mFrameSerial;
        return slot.mSet;
    }
    // Bound earlier in this frame: the frame's commands use it as written.
    if (slot.mSet != VK_NULL_HANDLE && slot.mFrame == frame.mFrameSerial)
        slot.mSet = VK_NULL_HANDLE;
    // Example: in frame 7 a first draw writes set A with texture X. A second draw with texture Y
    // finds mFrame equal to 7, drops the handle and allocates set B. When the slot comes round in
    // a later frame, its fence has been waited for, mFrame is older, and B can be rewritten in
    // place.
    if (slot.mSet == VK_NULL_HANDLE) {
        slot.mSet = pipeline.allocateDescriptorSet();
        if (slot.mSet == VK_NULL_HANDLE) {
            mVkRenderer->warnOnce("no descriptor set", "a draw is refused: no descriptor set could be allocated");
            return VK_NULL_HANDLE;
        }
        ++mAllocationCount;
    }
    // Must come before write(), which reads its handles from mWritten. It is also what the next
    // call compares against, so it changes only once a set is at hand.
    slot.mWritten = bindings;
    slot.mTexture = std::move(texture);
    write(context, slot);
    slot.mDirty = false;
    slot.mFrame = frame.mFrameSerial;
    ++mWriteCount;
    return slot.mSet;
}

void QxVkStateSet::write(QxVkContext& context, const Slot& slot) const
{
    const VkDescriptorBufferInfo camera{slot.mWritten.mCamera, 0, 128};
    // The range is one block, not the whole ring. The descriptor is dynamic, so the offset given
    // at bind time is added to the 0 here, and one set serves draws whose blocks lie at different
    // places in the buffer.
    const VkDescriptorBufferInfo model{slot.mWritten.mModel, 0, QxVkModelBlockRing::mscBlockSize};
    // The image must be in this layout by the time the draw samples it; writing the descriptor
    // does not move it there.
    const VkDescriptorImageInfo image{slot.mWritten.mSampler, slot.mWritten.mView,
                                      VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    // Zeroing leaves pNext null and the array element at 0, which the loop below does not set.
    VkWriteDescriptorSet writes[3]{};
    for (VkWriteDescriptorSet& w : writes) {
        w.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
        w.dstSet = slot.mSet;
        w.descriptorCount = 1;
    }
    writes[0].dstBinding = QxVkPipelineWrapper::mscCameraBinding;
    writes[0].descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    writes[0].pBufferInfo = &camera;
    writes[1].dstBinding = QxVkPipelineWrapper::mscModelBinding;
    writes[1].descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC;
    writes[1].pBufferInfo = &model;
    writes[2].dstBinding = QxVkPipelineWrapper::mscTextureBinding;
    writes[2].descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    writes[2].pImageInfo = &image;
    // The infos are locals, which is enough because the call reads them before it returns. The set
    // must not be in use by pending commands, hence the frame check in prepareDescriptorSet.
    vkUpdateDescriptorSets(context.getDevice(), 3, writes, 0, nullptr);
}
