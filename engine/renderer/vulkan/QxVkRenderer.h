#pragma once

#include "renderer/QxRenderer.h"
#include "renderer/vkdevice/QxVkSamplerCache.h"
#include "renderer/vulkan/QxVkContext.h"
#include "renderer/vulkan/QxVkModelBlockRing.h"
#include "renderer/vulkan/QxVkObject.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>

class QxStatisticsManager;
class QxVkGraphicsProgram;
class QxVkIndexBuffer;
class QxVkRenderBatch;
class QxVkStateSet;
class QxVkTexture;
class QxVkTexture2D;
class QxVkTextureCube;
class QxVkVertexBuffer;
class QxVkVertexFormat;

// The Vulkan implementation of the renderer interface (type 5). It owns the context (instance, device,
// swapchain, frame slots) and one map per kind of back-end object, keyed by the engine resource's address.
//
// Ownership of back-end objects. Every back-end object is made shared (std::make_shared) and held by shared
// references only: one in its map entry, one per frame-slot list that holds it (the slot's staging list from
// its creation to the slot's next frame, the slot's in-flight list from each use to the slot's next frame).
// The rendering core never deletes a Vulkan object: where it lets go of one (unbind, releaseRenderObjects,
// its queue of released objects) it calls QxGraphicsObject::release, which for a QxVkObject drops the map's
// reference (releaseObject below). The object is destroyed when the last reference goes, so nothing the GPU
// may still read is destroyed while a frame that uses it is in flight, and unbinding never waits.
//
// A frame: startFrame (acquire, slot reuse, camera upload, both command buffers begun, render pass begun
// with the clear colour of the renderer interface), draws, endFrame (two submissions, present). Uploads
// recorded while a back-end object is created go into the frame's transfer command buffer, which runs
// before the draw command buffer of the same frame. A frame whose acquire gave nothing (no device, no
// image) records and submits nothing; creations then record nothing either and upload at their first use in
// a frame (see isRecording).
//
// Threads: the render thread is the thread that made the renderer; everything but unbind runs on it.
// Resources that die on another thread are unbound there: isOwnContextCurrent is false off the render
// thread, so the rendering core queues their back-end objects and the renderer lets them go at the start of
// its next frame and in cleanup.
class QxVkRenderer : public QxRenderer
{
public:
    // Shader input location by vertex-attribute semantic code (QxVertexFormat::Semantic, 0 to 9); -1: none.
    // Locations 0 to 10 exist (mscAttributeLocations); the scene program reads 0 to 6.
    static const int ATTRIBUTE_LOCATION[10];
    static constexpr uint32_t mscAttributeLocations = 11;

    // Makes the context on the host's layer (a platform::View, or null for one without a drawable size).
    // A context that found no device leaves the renderer without one: getContext().isValid() is false, frames
    // draw nothing and creations give back-end objects without handles.
    QxVkRenderer(void* layer, QxStatisticsManager* statistics,
                 const QxVkContextSettings& settings = QxVkContextSettings());
    // cleanup, then the maps (state sets first, render batches last), the render state and the context.
    ~QxVkRenderer() override;

    int getType() const override { return eTypeVulkan; }
    bool isOwnContextCurrent() const override;

    // ---- Frame (QxVkRendererFrame.cpp) ----
    // Acquires the next frame; then, in the slot that comes round, releases the staging resources of the
    // objects made in its last frame, drops the references its last frame took, lets the objects queued by
    // other threads go, uploads the camera and begins both command buffers and the render pass, cleared to
    // the clear colour (setClearColor; the viewer sets the configured background colour).
    void startFrame(QxRenderCamera* camera) override;
    // Ends the render pass and both command buffers; submits the transfers (they wait for nothing: they
    // touch only objects of their own) and the draws (waiting for the transfers from vertex input and
    // fragment shader on, and for the image at colour-attachment output), signalling the slot's fence;
    // presents.
    void endFrame() override;
    // Ignores the rectangle: the viewport and scissor always cover the whole swapchain extent. Marks the
    // swapchain dirty so that the next acquire that does not plainly succeed rebuilds it.
    void setViewport(int x, int y, int width, int height) override;
    // The render pass clears; nothing to do.
    void clearBuffers(unsigned int) override {}
    // The offscreen target's last presented image (QxVkContext::readLastFrame); false on a window surface.
    bool readLastFrame(std::vector<unsigned char>& rgba, int& width, int& height) override;
    // Between a startFrame that gave a frame and its endFrame: commands may be recorded.
    bool isRecording() const { return mRecording; }

    // ---- Drawing (QxVkRendererDraw.cpp) ----
    // Draws the geometry with the current state set (setStateSet) and shader parameters: the pipeline of
    // (state set, vertex format, primitive type), the state set's descriptor set of the slot, the geometry's
    // own model block (a fresh block of the slot's ring, bound by dynamic offset), its vertex buffer and, when
    // it has one, its index buffer. Refused, with one log line per cause and resource, outside a recording
    // frame, without a state set, a realised vertex buffer, a pipeline or a descriptor set, for an unknown
    // primitive type, an index buffer that cannot be bound (not 2 or 4 bytes per index) and a model block
    // that could not be had (a full ring grows within the frame; only a failed buffer refuses).
    void drawGeometry(const QxGeometry* geometry) override;

    bool supportsShaders() const override { return true; }
    bool supportsEnhancedShaders() const override { return true; }
    void checkError() override {}
    // The state sets bind the blank image where a unit has no texture.
    void enableNullTexture(int) override {}

    // ---- Back-end objects (QxVkRendererObjects.cpp) ----
    // Each makes the kind's object shared, keeps it in the slot's staging list when a frame is recording (its
    // upload buffers go when the slot comes round) and in the kind's map (replacing an earlier entry, which
    // lives on while a slot list holds it), and returns it for the rendering core to attach.
    QxGraphicsObject* createRenderBatch(const QxRenderBatch* batch) override;
    QxGraphicsObject* createVertexFormat(const QxVertexFormat* format) override;
    QxGraphicsObject* createVertexBuffer(const QxVertexBuffer* buffer) override;
    QxGraphicsObject* createIndexBuffer(const QxIndexBuffer* buffer) override;
    QxGraphicsObject* createTexture2D(const QxTexture2D* texture) override;
    QxGraphicsObject* createTextureCube(const QxTextureCube* texture) override;
    // The parameters are not used.
    QxGraphicsObject* createGraphicsProgram(const QxGraphicsProgram* program,
                                            const QxShaderParameters* parameters) override;
    QxGraphicsObject* createStateSet(const QxStateSet* stateSet) override;

    // Keeps a realised texture alive for the frame being recorded, then binds it as the rendering core does.
    void enable(const QxTexture2D* texture, int unit) override;
    void enable(const QxTextureCube* texture, int unit) override;
    using QxRenderer::enable;

    // Drops the map's reference to `object` when the map entry of its resource holds it; deletes an object
    // no shared reference holds (made outside the create operations). Called by QxVkObject::release.
    void releaseObject(const QxRenderBatch* key, QxVkObject* object);
    void releaseObject(const QxVertexFormat* key, QxVkObject* object);
    void releaseObject(const QxVertexBuffer* key, QxVkObject* object);
    void releaseObject(const QxIndexBuffer* key, QxVkObject* object);
    void releaseObject(const QxTexture2D* key, QxVkObject* object);
    void releaseObject(const QxTextureCube* key, QxVkObject* object);
    void releaseObject(const QxGraphicsProgram* key, QxVkObject* object);
    void releaseObject(const QxStateSet* key, QxVkObject* object);

    // Keeps `object` alive until the slot of the frame being recorded comes round again (nothing outside a
    // recording frame).
    void keepForFrame(const std::shared_ptr<QxVkObject>& object);
    // As keepForFrame, and releases the object's staging resources then: for objects that recorded an upload
    // into the frame's transfer command buffer.
    void keepStagingForFrame(const std::shared_ptr<QxVkObject>& object);

    // The realised objects (null when none).
    std::shared_ptr<QxVkVertexFormat> findVertexFormat(const QxVertexFormat* format) const;
    std::shared_ptr<QxVkVertexBuffer> findVertexBuffer(const QxVertexBuffer* buffer) const;
    std::shared_ptr<QxVkIndexBuffer> findIndexBuffer(const QxIndexBuffer* buffer) const;
    std::shared_ptr<QxVkTexture2D> findTexture2D(const QxTexture2D* texture) const;
    std::shared_ptr<QxVkTextureCube> findTextureCube(const QxTextureCube* texture) const;
    std::shared_ptr<QxVkGraphicsProgram> findGraphicsProgram(const QxGraphicsProgram* program) const;
    std::shared_ptr<QxVkStateSet> findStateSet(const QxStateSet* stateSet) const;
    // How many objects of each kind the maps hold.
    size_t getRealisedCount() const;

    // ---- Render state (QxVkRendererStates.cpp) ----
    void setAlphaState(const QxAlphaState* state) override;
    void setBlendState(const QxBlendState* state) override;
    void setCullState(const QxCullState* state) override;
    void setClearState(const QxClearState* state) override;
    void setColorMaskState(const QxColorMaskState* state) override;
    void setDepthState(const QxDepthState* state) override;
    void setFogState(const QxFogState* state) override;
    void setLightState(const QxLightState* state) override;
    void setMaterialState(const QxMaterialState* state) override;
    void setStencilState(const QxStencilState* state) override;
    void setWireState(const QxWireState* state) override;
    void setStateSet(const QxStateSet* stateSet);
    void setShaderParameters(const QxShaderParameters* parameters);
    // What the back-end objects record in the render state when they are enabled, and what the draw reads.
    void bindTexture(int unit, QxVkTexture2D* texture);
    void bindTexture(int unit, QxVkTextureCube* texture);
    // Empties the texture units that hold the texture (it is being destroyed).
    void forgetTexture(const QxVkTexture* texture);
    void setCurrentVertexBuffer(const QxVertexBuffer* buffer);
    void setCurrentIndexBuffer(const QxIndexBuffer* buffer);
    void setCurrentProgram(const QxGraphicsProgram* program);
    const QxStateSet* getCurrentStateSet() const;
    const QxShaderParameters* getCurrentShaderParameters() const;
    // Every realised state set writes its descriptor sets again at its next draw in each slot (the slots'
    // model-block or camera buffers were replaced).
    void invalidateStateSets();

    // ---- Context ----
    QxVkContext& getContext() { return mContext; }
    const QxVkContext& getContext() const { return mContext; }
    // The per-slot ring of model uniform blocks: binding 1 of every state set's descriptor sets is the slot's
    // ring buffer as a dynamic uniform buffer of QxVkModelBlockRing::mscBlockSize bytes; the draw gives the
    // offset of its block.
    QxVkModelBlockRing& getModelBlocks() { return mModelBlocks; }
    // The samplers 2D textures are drawn with, by the engine sampler's settings (QxVkStateSet).
    QxVkSamplerCache& getSamplers() { return mSamplers; }

    // Waits for the device to finish, releases every back-end object (the queued ones, the registered ones
    // and the state sets'), then tears the context down. A second call only releases what was realised
    // since.
    void cleanup();

    // One warning line, once per key (a fault met every frame is reported once).
    void warnOnce(const std::string& key, const std::string& message);

protected:
    // The render state of this back end, made by the constructor (QxVkRendererStates.cpp).
    static QxRenderState* createRenderState();

    QxVkContext mContext;
    std::unordered_map<const QxRenderBatch*, std::shared_ptr<QxVkRenderBatch>> mRenderBatches;
    std::unordered_map<const QxVertexFormat*, std::shared_ptr<QxVkVertexFormat>> mVertexFormats;
    std::unordered_map<const QxVertexBuffer*, std::shared_ptr<QxVkVertexBuffer>> mVertexBuffers;
    std::unordered_map<const QxIndexBuffer*, std::shared_ptr<QxVkIndexBuffer>> mIndexBuffers;
    std::unordered_map<const QxTexture2D*, std::shared_ptr<QxVkTexture2D>> mTextures2D;
    std::unordered_map<const QxTextureCube*, std::shared_ptr<QxVkTextureCube>> mTexturesCube;
    std::unordered_map<const QxGraphicsProgram*, std::shared_ptr<QxVkGraphicsProgram>> mGraphicsPrograms;
    std::unordered_map<const QxStateSet*, std::shared_ptr<QxVkStateSet>> mStateSets;

    // The create and release operations of every kind: keep `object` in the map (and, while a frame records,
    // in the slot's staging list) and return it; drop the map's reference to `object`.
    template <class R, class T>
    T* createObject(std::unordered_map<const R*, std::shared_ptr<T>>& map, const R* resource,
                    std::shared_ptr<T> object);
    template <class R, class T>
    void dropObject(std::unordered_map<const R*, std::shared_ptr<T>>& map, const R* key, QxVkObject* object);

private:
    // Follows a change of the frame-slot count (a swapchain rebuild): the ring and the state sets'
    // descriptors are sized again.
    void adoptSlotCount();

    // Objects whose map entry a newer object of their resource took, until the rendering core releases them.
    std::unordered_map<const QxVkObject*, std::shared_ptr<QxVkObject>> mReplaced;
    QxVkModelBlockRing mModelBlocks;
    QxVkSamplerCache mSamplers;
    std::thread::id mRenderThread;
    uint32_t mSlotCount = 0;
    bool mRecording = false;
    // The pipeline last bound in the frame's draw command buffer; null at the start and end of each frame.
    VkPipeline mBoundPipeline = VK_NULL_HANDLE;
    // The vertex and index buffers last bound in it (a buffer bound in a frame lives until the frame is done,
    // so its handle cannot come back as another's meanwhile).
    VkBuffer mBoundVertexBuffer = VK_NULL_HANDLE;
    VkBuffer mBoundIndexBuffer = VK_NULL_HANDLE;
    // The descriptor set last bound in it, with its layout and dynamic offset: a draw that would bind the
    // same again binds nothing (each bind makes the driver take up the set's buffers and images anew).
    VkDescriptorSet mBoundDescriptorSet = VK_NULL_HANDLE;
    VkPipelineLayout mBoundPipelineLayout = VK_NULL_HANDLE;
    uint32_t mBoundBlockOffset = 0;
    // The model block the frame's last draw wrote, where it is (ring buffer, offset) and the frame it
    // belongs to: a draw whose block would hold the same bytes takes that block instead of a new one. Draws
    // of one state set with one transform in a row, the common case, then share one block and one bind.
    alignas(16) unsigned char mLastBlock[QxVkModelBlockRing::mscBlockSize] = {};
    VkBuffer mLastBlockBuffer = VK_NULL_HANDLE;
    uint32_t mLastBlockOffset = 0;
    uint64_t mLastBlockFrame = 0;
    std::set<std::string> mWarned;
};

template <class R, class T>
inline T* QxVkRenderer::createObject(std::unordered_map<const R*, std::shared_ptr<T>>& map, const R* resource,
                                     std::shared_ptr<T> object)
{
    // What the constructor recorded into this frame's transfers needs its upload buffers until the slot's
    // next frame.
    if (mRecording)
        keepStagingForFrame(object);
    // An earlier object of the resource leaves the map but stays alive until the rendering core releases it
    // (it may still point at it, or hold it in its queue of released objects) and no slot list holds it.
    std::shared_ptr<T>& entry = map[resource];
    if (entry && entry != object)
        mReplaced[entry.get()] = entry;
    entry = object;
    return object.get();
}

template <class R, class T>
inline void QxVkRenderer::dropObject(std::unordered_map<const R*, std::shared_ptr<T>>& map, const R* key,
                                     QxVkObject* object)
{
    if (!object)
        return;
    const auto it = map.find(key);
    if (it != map.end() && it->second.get() == object) {
        // The last reference may be this one: the object may be gone after the erase.
        map.erase(it);
        return;
    }
    if (const auto replaced = mReplaced.find(object); replaced != mReplaced.end()) {
        mReplaced.erase(replaced);
        return;
    }
    // Made outside the create operations: nothing else would delete it.
    if (!object->isShared())
        delete object;
}
