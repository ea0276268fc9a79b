/*
 * Keeps up to one idle device of each kind in a process-wide pair of slots, so that a later
 * context can take it over. A device has one owner at a time: take empties the slot, and giveBack
 * either fills it again or destroys the device. The slots and the closed flag are touched only
 * under the mutex, while the destruction and the file writes run outside it. An exit handler,
 * registered when the pool is first used, closes the pool and destroys what is idle.
 */
#include "renderer/vkdevice/QxVkDevicePool.h"

#include "platform/storage/FileManager.h"
#include "renderer/vkdevice/QxVkCheckResult.h"

#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Pool
{
    std::mutex mMutex;
    // Offscreen, then presenting.
    std::optional<QxVkDevicePool::Device> mIdle[2];
    // Set by the exit handler and never reset; from then on giveBack destroys instead of keeping.
    bool mClosed = false;
};

// Never destroyed: contexts that outlive the exit handler still find it (closed).
Pool& pool()
{
    // The initialiser of a local static runs once even when several threads arrive together, so
    // the exit handler is registered once.
    static Pool* sPool = [] {
        auto* made = new Pool();
        std::atexit([] {
            std::optional<QxVkDevicePool::Device> idle[2];
            {
                // The slots are emptied under the lock but destroyed after it is released, since
                // destroy waits for the device and may write a file.
                std::lock_guard<std::mutex> lock(pool().mMutex);
                pool().mClosed = true;
                idle[0].swap(pool().mIdle[0]);
                idle[1].swap(pool().mIdle[1]);
            }
            for (std::optional<QxVkDevicePool::Device>& device : idle)
                if (device)
                    QxVkDevicePool::destroy(*device);
        });
        return made;
    }();
    return *sPool;
}

} // namespace

std::optional<QxVkDevicePool::Device> QxVkDevicePool::take(bool presents)
{
    Pool& shared = pool();
    std::lock_guard<std::mutex> lock(shared.mMutex);
    std::optional<Device> idle;
    // The flag is the slot index: false is 0, true is 1. Swapping with an empty optional leaves
    // the slot empty, which moving from it would not.
    idle.swap(shared.mIdle[presents]);
    return idle;
}

void QxVkDevicePool::giveBack(Device device)
{
    // Without a logical device there is nothing to reuse, but destroy still releases an instance
    // that was made.
    if (device.mDevice == VK_NULL_HANDLE) {
        destroy(device);
        return;
    }
    savePipelineCache(device);
    Pool& shared = pool();
    {
        std::lock_guard<std::mutex> lock(shared.mMutex);
        std::optional<Device>& idle = shared.mIdle[device.mPresents];
        if (!shared.mClosed && !idle) {
            idle = std::move(device);
            return;
        }
    }
    // Reached when the slot is taken or the pool is closed. destroy saves the cache again, which
    // ends at the size check if the save above succeeded.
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
    // This call sets `size` to the bytes really written, so the file gets `size` bytes and not
    // data.size(). A cache that grew since the first call gives VK_INCOMPLETE, and nothing is
    // saved.
    if (vkGetPipelineCacheData(device.mDevice, device.mPipelineCache, &size, data.data()) != VK_SUCCESS)
        return false;
    platform::Error error;
    if (!platform::writeFileAtomically(device.mPipelineCacheFile, data.data(), size, 0644, &error)) {
        logVkProblem("the pipeline cache cannot be saved to " + device.mPipelineCacheFile + ": " + error.mReason);
        return false;
    }
    device.mPipelineCacheSaved = size;
    return true;
}

void QxVkDevicePool::destroy(Device& device)
{
    if (device.mDevice != VK_NULL_HANDLE) {
        // Vulkan wants a device's work finished before it is destroyed, and children destroyed
        // before parents: cache, then device, then instance.
        vkDeviceWaitIdle(device.mDevice);
        savePipelineCache(device);
        if (device.mPipelineCache != VK_NULL_HANDLE)
            vkDestroyPipelineCache(device.mDevice, device.mPipelineCache, nullptr);
        vkDestroyDevice(device.mDevice, nullptr);
    }
    if (device.mInstance != VK_NULL_HANDLE)
        vkDestroyInstance(device.mInstance, nullptr);
    // Null handles make a second destroy of the same object do nothing.
    device = Device();
}

void QxVkDevicePool::clear()
{
    for (bool presents : {false, true})
        if (std::optional<Device> idle = take(presents))
            destroy(*idle);
}

bool QxVkDevicePool::hasIdleDevice(bool presents)
{
    Pool& shared = pool();
    std::lock_guard<std::mutex> lock(shared.mMutex);
    return shared.mIdle[presents].has_value();
}
