/*
 * Puts the bytes of an engine vertex buffer into device-local memory by way of a mapped staging
 * buffer. init fills the staging buffer, works out whether the vertex colours are opaque and
 * creates the device buffer; recordCopy then joins the two, at once or at a later enable.
 * mCopyPending guards the steps between: while it is set, bind refuses to draw and the staging
 * buffer is kept.
 */
#include "renderer/vulkan/QxVkVertexBuffer.h"

#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexFormat.h"
#include "renderer/vulkan/QxVkRenderer.h"

#include <algorithm>
#include <cstring>

QxVkVertexBuffer::QxVkVertexBuffer(QxVkRenderer* renderer, const QxVertexBuffer* buffer)
    : QxVkObject(renderer), mVertexBuffer(buffer)
{
    init();
}

QxVkVertexBuffer::~QxVkVertexBuffer()
{
    cleanup();
}

void QxVkVertexBuffer::init()
{
    if (!mVertexBuffer)
        return;
    QxVkContext& context = mVkRenderer->getContext();
    const int64_t bytes =
        QxGraphicsBuffer::getByteSize(mVertexBuffer->getNbElements(), mVertexBuffer->getElementSize());
    // An empty buffer gets no Vulkan buffers, and bind then returns false.
    if (bytes <= 0)
        return;
    mSize = static_cast<VkDeviceSize>(bytes);
    // The bytes are written through the mapped pointer, so an unmapped allocation counts as a
    // failure. Coherent memory spares an explicit flush after the writes.
    if (!context.createBuffer(mSize, VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
                              VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
                              mStagingBuffer, mStagingMemory) ||
        !mStagingMemory.mMapped) {
        cleanup();
        return;
    }
    const QxDataBuffer* data = mVertexBuffer->getData();
    const size_t available = data && data->getData() ? data->getSize() : 0;
    // With 96 bytes wanted and 60 available, 60 are copied and the last 36 zeroed; a longer data
    // buffer is cut at mSize.
    const size_t copied = std::min<size_t>(available, mSize);
    auto* target = static_cast<unsigned char*>(mStagingMemory.mMapped);
    if (copied > 0)
        std::memcpy(target, data->getData(), copied);
    std::memset(target + copied, 0, mSize - copied);
    // Vertices past the engine buffer's bytes are drawn with zeros, so they are not opaque.
    const QxVertexFormat* format = mVertexBuffer->getFormat();
    const int count = mVertexBuffer->getNbVertices();
    const size_t whole = format && count > 0 ? size_t(count) * size_t(std::max(format->getStride(), 0)) : 0;
    // The size test comes first so that hasOpaqueColors is asked only about bytes that exist: 4
    // vertices of stride 24 need 96, and with 60 copied the answer is false.
    mOpaqueColors = !format || !format->findAttribute(QxVertexFormat::eColor, 0) ||
                    (whole <= copied && format->hasOpaqueColors(copied > 0 ? data->getData() : nullptr, whole));
    if (!context.createBuffer(mSize, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                              VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, mBuffer, mMemory)) {
        cleanup();
        return;
    }
    // Set before recordCopy, which does nothing unless a copy is pending.
    mCopyPending = true;
    if (mVkRenderer->isRecording())
        recordCopy();
}

void QxVkVertexBuffer::recordCopy()
{
    const VkCommandBuffer commands = mVkRenderer->getContext().getFrameData().mTransferCommandBuffer;
    // Without a command buffer the copy stays pending, so a later enable can still record it.
    if (!mCopyPending || commands == VK_NULL_HANDLE)
        return;
    VkBufferCopy region{};
    region.size = mSize;
    vkCmdCopyBuffer(commands, mStagingBuffer, mBuffer, 1, &region);
    mCopyPending = false;
}

void QxVkVertexBuffer::releaseStagingResources()
{
    // Until the copy is recorded, the staging buffer is its source and must stay.
    if (mCopyPending)
        return;
    mVkRenderer->getContext().destroyBuffer(mStagingBuffer, mStagingMemory);
}

void QxVkVertexBuffer::invalidate()
{
    mVkRenderer->unbind(mVertexBuffer);
}

void QxVkVertexBuffer::cleanup()
{
    QxVkContext& context = mVkRenderer->getContext();
    // With the device gone or the context lost the handles are only forgotten, as there is no
    // usable device to destroy them on.
    if (context.getDevice() == VK_NULL_HANDLE || isContextLost()) {
        mBuffer = VK_NULL_HANDLE;
        mMemory = QxVkAllocation();
        mStagingBuffer = VK_NULL_HANDLE;
        mStagingMemory = QxVkAllocation();
        return;
    }
    context.destroyBuffer(mBuffer, mMemory);
    context.destroyBuffer(mStagingBuffer, mStagingMemory);
    mCopyPending = false;
}

void QxVkVertexBuffer::enable(QxRenderer*)
{
    // Made outside a frame: the copy goes with this frame's transfers, and the staging buffer with the slot.
    if (mCopyPending && mVkRenderer->isRecording() && isShared()) {
        recordCopy();
        // shared_from_this needs a shared owner, hence the isShared test above. The reference
        // keeps this object, and with it the copy's source, alive.
        mVkRenderer->keepStagingForFrame(shared_from_this());
    }
    mVkRenderer->setCurrentVertexBuffer(mVertexBuffer);
}

void QxVkVertexBuffer::release()
{
    mVkRenderer->releaseObject(mVertexBuffer, this);
}

bool QxVkVertexBuffer::bind(VkCommandBuffer commandBuffer) const
{
    if (!isReady())
        return false;
    const VkDeviceSize offset = 0;
    vkCmdBindVertexBuffers(commandBuffer, 0, 1, &mBuffer, &offset);
    return true;
}
