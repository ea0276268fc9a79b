#pragma once

#include "renderer/vkdevice/QxVkMemoryAllocator.h"
#include "renderer/vulkan/QxVkObject.h"

#include <cstdint>

#include <vulkan/vulkan.h>

class QxIndexBuffer;

// The Vulkan form of an index buffer: its indices in a host-visible, host-coherent buffer written at
// creation (no staging, no command). Vulkan 1.0 reads 16- and 32-bit indices only: a buffer of another
// index size is not made, and draws with it are refused. The largest index is kept so that a draw whose
// indices point past its vertices can be refused instead of reading beyond the vertex buffer. Render thread
// only.
class QxVkIndexBuffer : public QxVkObject
{
public:
    QxVkIndexBuffer(QxVkRenderer* renderer, const QxIndexBuffer* buffer);
    ~QxVkIndexBuffer() override;

    void cleanup() override;
    // Makes the engine buffer the render state's current index buffer.
    void enable(QxRenderer* renderer) override;
    void release() override;

    // Binds the buffer at offset 0 as 16-bit indices (index size 2) or 32-bit ones (4); false (nothing
    // bound) for any other index size or without a buffer.
    bool bind(VkCommandBuffer commandBuffer) const;
    VkBuffer getBuffer() const { return mBuffer; }
    static bool isBindableIndexSize(int indexSize) { return indexSize == 2 || indexSize == 4; }
    const QxIndexBuffer* getIndexBuffer() const { return mIndexBuffer; }
    int getIndexSize() const { return mIndexSize; }
    uint32_t getIndexCount() const { return mIndexCount; }
    // The largest index the buffer holds (0 when empty).
    uint32_t getMaxIndex() const { return mMaxIndex; }

private:
    const QxIndexBuffer* mIndexBuffer;
    VkBuffer mBuffer = VK_NULL_HANDLE;
    QxVkAllocation mMemory;
    int mIndexSize = 0;
    uint32_t mIndexCount = 0;
    uint32_t mMaxIndex = 0;
};
