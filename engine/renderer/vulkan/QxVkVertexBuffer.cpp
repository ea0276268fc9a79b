#include "renderer/vulkan/QxVkVertexBuffer.h"

#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexFormat.h"
#include "renderer/vulkan/QxVkRenderer.h"

#include <algorithm>
#include <cstring>

namespace {

// Whether the colour of every one of `count` vertices of `format` in `bytes` (`size` of them) has alpha 1.
// Colours of fewer than four components read alpha 1; four unsigned bytes need 255, four floats 1.0; other
// types, and vertices past the bytes (drawn with zeros), are not taken for opaque.
bool colorsAreOpaque(const QxVertexFormat* format, const unsigned char* bytes, size_t size, int count)
{
    const QxVertexFormat::Attribute* colour = format ? format->findAttribute(QxVertexFormat::eColor, 0) : nullptr;
    if (!colour)
        return true;
    const int stride = format->getStride();
    const int typeSize = QxVertexFormat::getTypeSize(colour->mType);
    if (colour->mOffset < 0 || stride <= 0 || typeSize == 0 || colour->mOffset + typeSize > stride)
        return false;
    const int components = (colour->mType - 1) % 4 + 1;
    if (components < 4)
        return true;
    if (colour->mType != 4 && colour->mType != 12)
        return false;
    if (count < 0 || !bytes || size_t(count) * size_t(stride) > size)
        return false;
    const size_t alphaOffset = size_t(colour->mOffset) + (colour->mType == 4 ? 3 : 3 * sizeof(float));
    for (int i = 0; i < count; ++i) {
        const unsigned char* alpha = bytes + size_t(i) * size_t(stride) + alphaOffset;
        float value = 1.0f;
        if (colour->mType == 4)
            value = *alpha == 255 ? 1.0f : 0.0f;
        else
            std::memcpy(&value, alpha, sizeof value);
        if (value != 1.0f)
            return false;
    }
    return true;
}

} // namespace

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
    if (bytes <= 0)
        return;
    mSize = static_cast<VkDeviceSize>(bytes);
    if (!context.createBuffer(mSize, VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
                              VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
                              mStagingBuffer, mStagingMemory) ||
        !mStagingMemory.mMapped) {
        cleanup();
        return;
    }
    const QxDataBuffer* data = mVertexBuffer->getData();
    const size_t available = data && data->getData() ? data->getSize() : 0;
    const size_t copied = std::min<size_t>(available, mSize);
    auto* target = static_cast<unsigned char*>(mStagingMemory.mMapped);
    if (copied > 0)
        std::memcpy(target, data->getData(), copied);
    std::memset(target + copied, 0, mSize - copied);
    mOpaqueColors = colorsAreOpaque(mVertexBuffer->getFormat(), copied > 0 ? data->getData() : nullptr, copied,
                                    mVertexBuffer->getNbVertices());
    if (!context.createBuffer(mSize, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                              VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, mBuffer, mMemory)) {
        cleanup();
        return;
    }
    mCopyPending = true;
    if (mVkRenderer->isRecording())
        recordCopy();
}

void QxVkVertexBuffer::recordCopy()
{
    const VkCommandBuffer commands = mVkRenderer->getContext().getFrameData().mTransferCommandBuffer;
    if (!mCopyPending || commands == VK_NULL_HANDLE)
        return;
    VkBufferCopy region{};
    region.size = mSize;
    vkCmdCopyBuffer(commands, mStagingBuffer, mBuffer, 1, &region);
    mCopyPending = false;
}

void QxVkVertexBuffer::releaseStagingResources()
{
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
