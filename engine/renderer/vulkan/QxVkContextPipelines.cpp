// The context's pipeline cache and the stand-in vertex buffer of its pipelines.
#include "renderer/QxGraphicsProgram.h"
#include "renderer/QxVertexFormat.h"
#include "renderer/vulkan/QxVkContext.h"
#include "renderer/vulkan/QxVkGraphicsProgram.h"
#include "renderer/vulkan/QxVkPipelineWrapper.h"
#include "renderer/vulkan/QxVkRenderState.h"
#include "renderstates/QxStateSet.h"

#include <cstring>

namespace {

const VkDeviceSize gStandInSize = 64;

} // namespace

QxVkPipelineWrapper* QxVkContext::findPipeline(const QxVkRenderState* state, const QxVertexFormat* format,
                                               int type, unsigned idle)
{
    const QxStateSet* stateSet = state ? state->mStateSet : nullptr;
    if (!stateSet || !format || !isValid())
        return nullptr;
    // The key is final only after the idle steps are dropped, so the lookup comes after that:
    // draws whose keys differ only in dropped steps share one entry.
    QxVkPipelineKey key(*stateSet, *format, type);
    if (mPipelineVariants)
        key.dropIdleSteps(idle);
    auto found = mPipelines.find(key);
    if (found == mPipelines.end()) {
        // A program its renderer has not realised yet is no reason to give up on the key for good.
        const QxGraphicsProgram* program = key.mProgram.get();
        // The cast also gives null when getRealised() returns null, so both cases leave without an
        // entry. A key with no program skips this test and its result is kept.
        if (program && !dynamic_cast<const QxVkGraphicsProgram*>(program->getRealised()))
            return nullptr;
        // The wrapper is stored whether valid or not, so a failed key is found on the next draw
        // and answered with null instead of being built again. The map keeps ownership; callers
        // get a plain pointer.
        found = mPipelines.emplace(key, createPipeline(key, *format)).first;
    }
    QxVkPipelineWrapper* wrapper = found->second.get();
    return wrapper->isValid() ? wrapper : nullptr;
}

std::vector<QxVkPipelineKey> QxVkContext::getPipelineKeys() const
{
    std::vector<QxVkPipelineKey> keys;
    keys.reserve(mPipelines.size());
    for (const auto& entry : mPipelines)
        keys.push_back(entry.first);
    return keys;
}

std::shared_ptr<QxVkPipelineWrapper> QxVkContext::createPipeline(const QxVkPipelineKey& key,
                                                                 const QxVertexFormat& format)
{
    return std::make_shared<QxVkPipelineWrapper>(*this, key, format);
}

VkBuffer QxVkContext::getStandInVertexBuffer()
{
    // A failed creation leaves the handle null, so the next call tries again; once made, the same
    // buffer is returned each time.
    if (mStandInVertexBuffer == VK_NULL_HANDLE && mDevice != VK_NULL_HANDLE &&
        createBuffer(gStandInSize, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT,
                     VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
                     mStandInVertexBuffer, mStandInVertexMemory)) {
        // The memory is host-coherent, so the zeros need no flush. Without a mapping they cannot
        // be written, and destroying the buffer nulls the handle that is returned.
        if (mStandInVertexMemory.mMapped)
            std::memset(mStandInVertexMemory.mMapped, 0, gStandInSize);
        else
            destroyBuffer(mStandInVertexBuffer, mStandInVertexMemory);
    }
    return mStandInVertexBuffer;
}
