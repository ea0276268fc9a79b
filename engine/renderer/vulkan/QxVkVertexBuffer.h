#pragma once

#include "renderer/vkdevice/QxVkMemoryAllocator.h"
#include "renderer/vulkan/QxVkObject.h"

#include <vulkan/vulkan.h>

class QxVertexBuffer;

// The Vulkan form of a vertex buffer: its bytes in a device-local buffer, copied there from a host-visible
// staging buffer by a command of the frame's transfer command buffer. The staging buffer is released when
// the slot of that frame comes round again (the renderer's staging list). Made outside a recording frame,
// the copy is recorded at the buffer's first enable in a frame; until then the buffer cannot be drawn.
// Bytes the engine buffer lacks (a data buffer shorter than its vertices) are zero. Render thread only.
class QxVkVertexBuffer : public QxVkObject
{
public:
    QxVkVertexBuffer(QxVkRenderer* renderer, const QxVertexBuffer* buffer);
    ~QxVkVertexBuffer() override;

    // Makes the staging and the device buffer and records the copy when a frame is recording.
    void init();
    void releaseStagingResources() override;
    // Has the renderer drop this realisation, so that the next use makes a new one from the current bytes
    // (the GPU may still read this one).
    void invalidate() override;
    // The engine buffer's bytes changed: as invalidate.
    void upload(QxRenderer*) override { invalidate(); }
    // Destroys both buffers; again does nothing.
    void cleanup() override;
    // Records the pending copy when a frame is recording, and makes the engine buffer the render state's
    // current vertex buffer.
    void enable(QxRenderer* renderer) override;
    void release() override;

    // Binds the device buffer as vertex binding 0 at offset 0; false (nothing bound) when it cannot be drawn.
    bool bind(VkCommandBuffer commandBuffer) const;
    VkBuffer getBuffer() const { return mBuffer; }
    // The device buffer holds the bytes (its copy is recorded).
    bool isReady() const { return mBuffer != VK_NULL_HANDLE && !mCopyPending; }
    const QxVertexBuffer* getVertexBuffer() const { return mVertexBuffer; }
    VkDeviceSize getSize() const { return mSize; }
    // Every vertex's colour has alpha 1, or the format has no colour (of secondary index 0); worked out at
    // creation from the engine buffer's bytes.
    bool hasOpaqueColors() const { return mOpaqueColors; }

private:
    void recordCopy();

    const QxVertexBuffer* mVertexBuffer;
    VkBuffer mStagingBuffer = VK_NULL_HANDLE;
    QxVkAllocation mStagingMemory;
    VkBuffer mBuffer = VK_NULL_HANDLE;
    QxVkAllocation mMemory;
    VkDeviceSize mSize = 0;
    bool mCopyPending = false;
    bool mOpaqueColors = false;
};
