#pragma once

#include "renderer/vulkan/QxVkPipelineKey.h"

#include <cstdint>
#include <string>
#include <vector>

#include <vulkan/vulkan.h>

class QxVertexFormat;
class QxVkContext;

// One graphics pipeline of the context's cache (QxVkContext::findPipeline) with its descriptor-set layout,
// pipeline layout and the descriptor pools that the state sets drawn with it allocate from.
//
// Set 0, the same for every pipeline (so that a state set's descriptor sets may be bound with any of them):
//   binding 0  uniform buffer, vertex stage: the frame slot's camera block (128 bytes: projection, view);
//   binding 1  dynamic uniform buffer, vertex and fragment stages: the model block (216 bytes, the scene
//              program's ModelUniforms). The descriptor names the frame slot's model-block ring buffer with
//              range 216; each draw gives the offset of its own block as the set's one dynamic offset;
//   binding 2  combined image sampler, fragment stage: the texture of sampler unit 0, or the blank image.
// Binding 2 is declared whether or not the pass has samplers, since the scene program's fragment stage
// declares its sampler in every variant. Further sampler units are enabled by the state sets but reach no
// descriptor.
//
// Vertex input: binding 0 is the draw's vertex buffer, per vertex, with the format's stride; every input the
// program's vertex stage declares reads the format's attribute of its location, and an input the format lacks
// reads a stand-in of zeros from binding 1 (the context's stand-in buffer, stride 0, per instance), which
// bind() binds with the pipeline.
//
// A key the back end cannot draw with is refused when the wrapper is made (one log line, no
// Vulkan objects, isValid() false): an unknown primitive type (0 included) or depth function, no program, a
// program that is not a Vulkan program with both modules. A failed Vulkan call leaves the wrapper invalid
// likewise (reported through checkVkResult). An invalid wrapper is never bound.
//
// Descriptor pools hold 1024 sets at first; each further pool doubles the sets the wrapper can hold (1024,
// 1024, 2048, 4096, ...). The wrapper counts the sets of each pool and opens the next pool before a pool is
// exceeded, so no allocation relies on the driver to report exhaustion. Sets are never freed one by one; they
// go with the pools. Render thread only.
class QxVkPipelineWrapper
{
public:
    static constexpr uint32_t mscCameraBinding = 0;
    static constexpr uint32_t mscModelBinding = 1;
    static constexpr uint32_t mscTextureBinding = 2;
    // The sets of the first pool.
    static constexpr uint64_t mscFirstPoolSets = 1024;

    // `format` is the draw's vertex format from which `key` was built.
    QxVkPipelineWrapper(QxVkContext& context, const QxVkPipelineKey& key, const QxVertexFormat& format);
    QxVkPipelineWrapper(const QxVkPipelineWrapper&) = delete;
    QxVkPipelineWrapper& operator=(const QxVkPipelineWrapper&) = delete;
    // Destroys the pools (and with them every set allocated from them), the pipeline and both layouts.
    ~QxVkPipelineWrapper();

    // The pipeline and its layouts exist.
    bool isValid() const { return mVkPipeline != VK_NULL_HANDLE; }
    // Why the key was refused ("" when it was not refused).
    const std::string& getRefusal() const { return mRefusal; }

    // Binds the pipeline (graphics bind point) and, when it reads stand-ins, the stand-in buffer at vertex
    // binding 1. Nothing for an invalid wrapper.
    void bind(VkCommandBuffer commandBuffer) const;

    // Adds a pool for as many sets as the wrapper's pools hold so far (mscFirstPoolSets for the first).
    // False (nothing added) when the device refuses it.
    bool createDescriptorPool();
    // A set of the layout from the last pool, opening a new pool first when the last one is full or the
    // device finds it exhausted; null (logged by the result check) when no set could be had.
    VkDescriptorSet allocateDescriptorSet();
    // A set from the last pool; null when that pool is full or exhausted.
    VkDescriptorSet allocateDescriptorSetNoFail();

    size_t getPoolCount() const { return mPools.size(); }
    // Sets the pools hold together, and sets allocated so far.
    uint64_t getPoolCapacity() const { return mPoolCapacity; }
    uint64_t getAllocatedSets() const { return mAllocatedSets; }
    // The pool the last set came from (null before the first).
    VkDescriptorPool getLastPool() const { return mPools.empty() ? VK_NULL_HANDLE : mPools.back().mPool; }
    // Vertex inputs that read the stand-in buffer (bit = location).
    uint32_t getStandInLocations() const { return mStandInLocations; }
    const QxVkPipelineKey& getKey() const { return mKey; }

    QxVkContext& mContext;
    VkDescriptorSetLayout mDescriptorSetLayout = VK_NULL_HANDLE;
    VkPipelineLayout mPipelineLayout = VK_NULL_HANDLE;
    VkPipeline mVkPipeline = VK_NULL_HANDLE;

private:
    struct Pool
    {
        VkDescriptorPool mPool = VK_NULL_HANDLE;
        uint64_t mCapacity = 0;
        uint64_t mAllocated = 0;
    };

    // The reason the back end cannot build a pipeline for the key, or "".
    std::string findRefusal() const;
    bool createLayouts();
    bool createPipeline(const QxVertexFormat& format);
    void destroy();

    std::vector<Pool> mPools;
    uint64_t mPoolCapacity = 0;
    uint64_t mAllocatedSets = 0;
    QxVkPipelineKey mKey;
    uint32_t mStandInLocations = 0;
    std::string mRefusal;
};
