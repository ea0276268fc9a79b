#include "renderer/vulkan/QxVkRenderer.h"

#include "renderer/QxRenderState.h"
#include "renderer/vkdevice/QxVkCheckResult.h"
#include "renderer/vulkan/QxVkGraphicsProgram.h"
#include "renderer/vulkan/QxVkIndexBuffer.h"
#include "renderer/vulkan/QxVkRenderBatch.h"
#include "renderer/vulkan/QxVkTexture2D.h"
#include "renderer/vulkan/QxVkTextureCube.h"
#include "renderer/vulkan/QxVkVertexBuffer.h"
#include "renderer/vulkan/QxVkVertexFormat.h"

#include <vector>

// Semantics: none, P, N, T0, T1, T2, T3, C, St, Sb.
const int QxVkRenderer::ATTRIBUTE_LOCATION[10] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8};

QxVkRenderer::QxVkRenderer(void* layer, QxStatisticsManager* statistics, const QxVkContextSettings& settings)
    : QxRenderer(statistics), mContext(layer, settings), mRenderThread(std::this_thread::get_id())
{
    mRenderState = createRenderState();
    mRenderBatches.max_load_factor(1.0f);
    mVertexFormats.max_load_factor(1.0f);
    mVertexBuffers.max_load_factor(1.0f);
    mIndexBuffers.max_load_factor(1.0f);
    mTextures2D.max_load_factor(1.0f);
    mTexturesCube.max_load_factor(1.0f);
    mGraphicsPrograms.max_load_factor(1.0f);
    mStateSets.max_load_factor(1.0f);
    adoptSlotCount();
}

QxVkRenderer::~QxVkRenderer()
{
    cleanup();
    delete mRenderState;
    mRenderState = nullptr;
}

bool QxVkRenderer::isOwnContextCurrent() const
{
    return std::this_thread::get_id() == mRenderThread;
}

void QxVkRenderer::cleanup()
{
    mRecording = false;
    mInFrame = false;
    if (mContext.getDevice() != VK_NULL_HANDLE)
        checkVkResult(vkDeviceWaitIdle(mContext.getDevice()), "engine/renderer/vulkan/QxVkRenderer", __LINE__,
                      "cleanup", "vkDeviceWaitIdle(mContext.mDevice)");
    releaseRenderObjects(false);
    // State sets have no registry in the rendering core; their resources forget them here.
    std::vector<const QxStateSet*> stateSets;
    for (const auto& entry : mStateSets)
        stateSets.push_back(entry.first);
    for (const QxStateSet* stateSet : stateSets)
        QxRenderer::unbind(stateSet);
    // Deleting objects may have queued others (an object holding the last reference to a resource).
    deleteReleasedObjects(false);
    mStateSets.clear();
    mGraphicsPrograms.clear();
    mTexturesCube.clear();
    mTextures2D.clear();
    mIndexBuffers.clear();
    mVertexBuffers.clear();
    mVertexFormats.clear();
    mRenderBatches.clear();
    mReplaced.clear();
    mModelBlocks.cleanup(mContext);
    mSamplers.cleanup(mContext.getDevice());
    // Drops the frame slots' references (destroying what they held last) while the device exists.
    mContext.cleanup();
    mSlotCount = 0;
}

void QxVkRenderer::adoptSlotCount()
{
    const uint32_t count = mContext.isValid() ? mContext.getFrameSlotCount() : 0;
    if (count == mSlotCount && mModelBlocks.getSlotCount() == count)
        return;
    mSlotCount = count;
    mModelBlocks.resize(mContext, count);
    // Descriptor sets name the slots' model-block and camera buffers.
    invalidateStateSets();
}

void QxVkRenderer::warnOnce(const std::string& key, const std::string& message)
{
    if (mWarned.insert(key).second)
        logVkProblem(message);
}
