/*
 * Copies an engine index buffer into mapped Vulkan memory once, at construction, and binds it for
 * draws. The constructor settles the index size and the count that the data can back, creates and
 * fills the buffer, then scans the data for the largest index. An early return leaves the count at
 * 0.
 */
#include "renderer/vulkan/QxVkIndexBuffer.h"

#include "renderer/QxIndexBuffer.h"
#include "renderer/vulkan/QxVkRenderer.h"

#include <algorithm>
#include <cstring>

QxVkIndexBuffer::QxVkIndexBuffer(QxVkRenderer* renderer, const QxIndexBuffer* buffer)
    : QxVkObject(renderer), mIndexBuffer(buffer)
{
    if (!buffer)
        return;
    mIndexSize = buffer->getElementSize();
    // Refusing other sizes here also keeps 0 out of the division below, and a negative count would
    // turn huge once converted to size_t.
    if (!isBindableIndexSize(mIndexSize) || buffer->getNbIndices() <= 0)
        return;
    const QxDataBuffer* data = buffer->getData();
    // A missing data object or null bytes count as 0 bytes and end in the return below. With 3
    // declared indices of 4 bytes and 10 bytes of data, 10 / 4 = 2 indices are kept.
    const size_t available = data && data->getData() ? data->getSize() : 0;
    // Only the indices the bytes hold are drawn.
    mIndexCount = static_cast<uint32_t>(std::min<size_t>(buffer->getNbIndices(), available / mIndexSize));
    if (mIndexCount == 0)
        return;
    const VkDeviceSize size = VkDeviceSize(mIndexCount) * mIndexSize;
    QxVkContext& context = renderer->getContext();
    if (!context.createBuffer(size, VK_BUFFER_USAGE_INDEX_BUFFER_BIT,
                              VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, mBuffer,
                              mMemory) ||
        !mMemory.mMapped) {
        // The buffer may exist with memory that is not mapped, so it has to be given back.
        cleanup();
        mIndexCount = 0;
        return;
    }
    // Host-coherent memory needs no flush after this write.
    std::memcpy(mMemory.mMapped, data->getData(), size);
    // Reads the engine's bytes, not the mapped copy, which can be slow to read back. Indices 0, 7,
    // 3 leave mMaxIndex at 7.
    for (uint32_t i = 0; i < mIndexCount; ++i) {
        uint32_t index = 0;
        if (mIndexSize == 2) {
            uint16_t value = 0;
            std::memcpy(&value, data->getData() + size_t(i) * 2, 2);
            index = value;
        } else {
            std::memcpy(&index, data->getData() + size_t(i) * 4, 4);
        }
        mMaxIndex = std::max(mMaxIndex, index);
    }
}

QxVkIndexBuffer::~QxVkIndexBuffer()
{
    cleanup();
}

void QxVkIndexBuffer::cleanup()
{
    QxVkContext& context = mVkRenderer->getContext();
    // Without a live device the handles are only forgotten. mIndexCount and mMaxIndex keep their
    // values on either path.
    if (context.getDevice() == VK_NULL_HANDLE || isContextLost()) {
        mBuffer = VK_NULL_HANDLE;
        mMemory = QxVkAllocation();
        return;
    }
    context.destroyBuffer(mBuffer, mMemory);
}

void QxVkIndexBuffer::enable(QxRenderer*)
{
    mVkRenderer->setCurrentIndexBuffer(mIndexBuffer);
}

void QxVkIndexBuffer::release()
{
    mVkRenderer->releaseObject(mIndexBuffer, this);
}

bool QxVkIndexBuffer::bind(VkCommandBuffer commandBuffer) const
{
    if (mBuffer == VK_NULL_HANDLE || !isBindableIndexSize(mIndexSize))
        return false;
    vkCmdBindIndexBuffer(commandBuffer, mBuffer, 0, mIndexSize == 2 ? VK_INDEX_TYPE_UINT16 : VK_INDEX_TYPE_UINT32);
    return true;
}
