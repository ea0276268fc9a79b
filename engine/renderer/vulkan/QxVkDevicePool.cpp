/*
 * Keeps at most one idle device, with its instance and pipeline cache, for the next owner. Taking
 * it empties the slot and passes ownership to the caller; giving it back saves the cache, then
 * fills the slot or destroys the device when the slot is occupied or closed. One mutex guards the
 * slot and the closed flag, and devices are destroyed outside it.
 */
#include "renderer/vulkan/QxVkDevicePool.h"

#include "platform/FileManager.h"
#include "renderer/vulkan/QxVkCheckResult.h"

#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Pool
{
    std::mutex mMutex;
    std::optional<QxVkDevicePool::Device> mIdle;
    bool mClosed = false;
};

// Never destroyed: contexts that outlive the exit handler still find it (closed).
Pool& pool()
{
    static Pool* sPool = [] {
        auto* made = new Pool();
        // Registered once, while the static is initialised. Closing and emptying the slot under
        // one lock means a device given back later is destroyed, not kept.
        std::atexit([] {
            std::optional<QxVkDevicePool::Device> idle;
            {
                std::lock_guard<std::mutex> lock(pool().mMutex);
                pool().mClosed = true;
                idle.swap(pool().mIdle);
            }
            if (idle)
                QxVkDevicePool::destroy(*idle);
        });
        return made;
    }();
    return *sPool;
}

} // namespace

std::optional<QxVkDevicePool::Device> QxVkDevicePool::take()
{
    Pool& shared = pool();
    std::lock_guard<std::mutex> lock(shared.mMutex);
    std::optional<Device> idle;
    // Swapping with an empty optional leaves the slot empty; a plain move would leave it engaged.
    idle.swap(shared.mIdle);
    return idle;
}

void QxVkDevicePool::giveBack(Device device)
{
    // An instance may be present without a device; destroy still frees it.
    if (device.mDevice == VK_NULL_HANDLE) {
        destroy(device);
        return;
    }
    savePipelineCache(device);
    Pool& shared = pool();
    {
        std::lock_guard<std::mutex> lock(shared.mMutex);
        if (!shared.mClosed && !shared.mIdle) {
            // Moved only on the path that returns, so destroy below gets an intact device.
            shared.mIdle = std::move(device);
            return;
        }
    }
    destroy(device);
}

bool QxVkDevicePool::savePipelineCache(Device& device)
{
    if (device.mDevice == VK_NULL_HANDLE || device.mPipelineCache == VK_NULL_HANDLE ||
        device.mPipelineCacheFile.empty())
        return true;
    size_t size = 0;
    if (vkGetPipelineCacheData(device.mDevice, device.mPipelineCache, &size, nullptr) != VK_SUCCESS)
        return false;
    // The cache only grows while the device lives: an unchanged size is unchanged content.
    if (size == device.mPipelineCacheSaved)
        return true;
    std::vector<unsigned char> data(size);
    // If the cache grew since the size query, this returns VK_INCOMPLETE and nothing is written.
    if (vkGetPipelineCacheData(device.mDevice, device.mPipelineCache, &size, data.data()) != VK_SUCCESS)
        return false;
    platform::Error error;
    if (!platform::writeFileAtomically(device.mPipelineCacheFile, data.data(), size, 0644, &error)) {
        logVkProblem("the pipeline cache cannot be saved to " + device.mPipelineCacheFile + ": " + error.mReason);
        return false;
    }
    // Updated only after a successful write, so a failed save is tried again.
    device.mPipelineCacheSaved = size;
    return true;
}

void QxVkDevicePool::destroy(Device& device)
{
    if (device.mDevice != VK_NULL_HANDLE) {
        // Work must finish before anything is destroyed; then the cache goes before its device,
        // and the device before its instance.
        vkDeviceWaitIdle(device.mDevice);
        savePipelineCache(device);
        if (device.mPipelineCache != VK_NULL_HANDLE)
            vkDestroyPipelineCache(device.mDevice, device.mPipelineCache, nullptr);
        vkDestroyDevice(device.mDevice, nullptr);
    }
    if (device.mInstance != VK_NULL_HANDLE)
        vkDestroyInstance(device.mInstance, nullptr);
    device = Device();
}

void QxVkDevicePool::clear()
{
    if (std::optional<Device> idle = take())
        destroy(*idle);
}

bool QxVkDevicePool::hasIdleDevice()
{
    Pool& shared = pool();
    std::lock_guard<std::mutex> lock(shared.mMutex);
    return shared.mIdle.has_value();
}
