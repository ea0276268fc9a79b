// Making, keeping and letting go of the back-end objects.
#include "renderer/vulkan/QxVkGraphicsProgram.h"
#include "renderer/vulkan/QxVkIndexBuffer.h"
#include "renderer/vulkan/QxVkRenderBatch.h"
#include "renderer/vulkan/QxVkRenderer.h"
#include "renderer/vulkan/QxVkTexture2D.h"
#include "renderer/vulkan/QxVkTextureCube.h"
#include "renderer/vulkan/QxVkVertexBuffer.h"
#include "renderer/vulkan/QxVkVertexFormat.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureCube.h"

// The back-end object is built as an argument, so its constructor has run before createObject sees
// the map or the key, whatever createObject then does with them. The same holds for the other
// create functions here.
QxGraphicsObject* QxVkRenderer::createRenderBatch(const QxRenderBatch* batch)
{
    return createObject(mRenderBatches, batch, std::make_shared<QxVkRenderBatch>(this, batch));
}

QxGraphicsObject* QxVkRenderer::createVertexFormat(const QxVertexFormat* format)
{
    return createObject(mVertexFormats, format, std::make_shared<QxVkVertexFormat>(this, format));
}

QxGraphicsObject* QxVkRenderer::createVertexBuffer(const QxVertexBuffer* buffer)
{
    return createObject(mVertexBuffers, buffer, std::make_shared<QxVkVertexBuffer>(this, buffer));
}

QxGraphicsObject* QxVkRenderer::createIndexBuffer(const QxIndexBuffer* buffer)
{
    return createObject(mIndexBuffers, buffer, std::make_shared<QxVkIndexBuffer>(this, buffer));
}

QxGraphicsObject* QxVkRenderer::createTexture2D(const QxTexture2D* texture)
{
    return createObject(mTextures2D, texture, std::make_shared<QxVkTexture2D>(this, texture));
}

QxGraphicsObject* QxVkRenderer::createTextureCube(const QxTextureCube* texture)
{
    return createObject(mTexturesCube, texture, std::make_shared<QxVkTextureCube>(this, texture));
}

// The shader parameters are ignored: the program object is built from the program alone, so two
// calls that differ only in their parameters ask for the same thing.
QxGraphicsObject* QxVkRenderer::createGraphicsProgram(const QxGraphicsProgram* program, const QxShaderParameters*)
{
    return createObject(mGraphicsPrograms, program, std::make_shared<QxVkGraphicsProgram>(this, program));
}

// The overload is chosen by the static type of the key, and each one must name the same map that
// the matching create function hands to createObject. A key passed as another type would be looked
// for among the wrong objects.
void QxVkRenderer::releaseObject(const QxRenderBatch* key, QxVkObject* object)
{
    dropObject(mRenderBatches, key, object);
}

void QxVkRenderer::releaseObject(const QxVertexFormat* key, QxVkObject* object)
{
    dropObject(mVertexFormats, key, object);
}

void QxVkRenderer::releaseObject(const QxVertexBuffer* key, QxVkObject* object)
{
    dropObject(mVertexBuffers, key, object);
}

void QxVkRenderer::releaseObject(const QxIndexBuffer* key, QxVkObject* object)
{
    dropObject(mIndexBuffers, key, object);
}

void QxVkRenderer::releaseObject(const QxTexture2D* key, QxVkObject* object)
{
    dropObject(mTextures2D, key, object);
}

void QxVkRenderer::releaseObject(const QxTextureCube* key, QxVkObject* object)
{
    dropObject(mTexturesCube, key, object);
}

void QxVkRenderer::releaseObject(const QxGraphicsProgram* key, QxVkObject* object)
{
    dropObject(mGraphicsPrograms, key, object);
}

// Ties the object to the slot of the frame being recorded, because its commands may still read the
// object after the engine has let it go. startFrame calls releaseSlotObjects for that slot once
// its fence has been waited for. Outside recording there is no frame to tie it to, so the call
// does nothing, as it does for null.
void QxVkRenderer::keepForFrame(const std::shared_ptr<QxVkObject>& object)
{
    if (mRecording && object)
        mContext.keepForSlot(mContext.getFrameData().mInFlightFrame, object);
}

// Same conditions as keepForFrame, but the object goes to the context's separate staging list for
// the slot.
void QxVkRenderer::keepStagingForFrame(const std::shared_ptr<QxVkObject>& object)
{
    if (mRecording && object)
        mContext.keepStagingForSlot(mContext.getFrameData().mInFlightFrame, object);
}

void QxVkRenderer::enable(const QxTexture2D* texture, int unit)
{
    // The lookup uses find, so a texture without a back-end object adds no empty entry to the map
    // and is simply not kept by this call.
    if (const auto it = mTextures2D.find(texture); it != mTextures2D.end())
        keepForFrame(it->second);
    QxRenderer::enable(texture, unit);
}

void QxVkRenderer::enable(const QxTextureCube* texture, int unit)
{
    if (const auto it = mTexturesCube.find(texture); it != mTexturesCube.end())
        keepForFrame(it->second);
    QxRenderer::enable(texture, unit);
}

namespace {

// Returns the shared pointer by value, so the caller shares ownership and its object survives a
// later removal from the map. An unknown key gives null and leaves the map as it was.
template <class M> auto findIn(const M& map, const typename M::key_type& key) -> typename M::mapped_type
{
    const auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
}

} // namespace

std::shared_ptr<QxVkVertexFormat> QxVkRenderer::findVertexFormat(const QxVertexFormat* format) const
{
    return findIn(mVertexFormats, format);
}

std::shared_ptr<QxVkVertexBuffer> QxVkRenderer::findVertexBuffer(const QxVertexBuffer* buffer) const
{
    return findIn(mVertexBuffers, buffer);
}

std::shared_ptr<QxVkIndexBuffer> QxVkRenderer::findIndexBuffer(const QxIndexBuffer* buffer) const
{
    return findIn(mIndexBuffers, buffer);
}

std::shared_ptr<QxVkTexture2D> QxVkRenderer::findTexture2D(const QxTexture2D* texture) const
{
    return findIn(mTextures2D, texture);
}

std::shared_ptr<QxVkTextureCube> QxVkRenderer::findTextureCube(const QxTextureCube* texture) const
{
    return findIn(mTexturesCube, texture);
}

std::shared_ptr<QxVkGraphicsProgram> QxVkRenderer::findGraphicsProgram(const QxGraphicsProgram* program) const
{
    return findIn(mGraphicsPrograms, program);
}

// Adds the sizes of the eight maps, state sets included. Objects held only by a frame slot are not
// counted: with 2 textures and 1 state set in the maps, the result is 3 however many others wait
// for a fence.
size_t QxVkRenderer::getRealisedCount() const
{
    return mRenderBatches.size() + mVertexFormats.size() + mVertexBuffers.size() + mIndexBuffers.size() +
           mTextures2D.size() + mTexturesCube.size() + mGraphicsPrograms.size() + mStateSets.size();
}
