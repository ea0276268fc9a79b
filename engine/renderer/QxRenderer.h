#pragma once

#include "foundation/QxRefPtr.h"
#include "threads/QxMutex.h"

#include <cstddef>
#include <set>
#include <string>
#include <vector>

class QxAlphaState;
class QxBlendState;
class QxClearState;
class QxColorMaskState;
class QxCullState;
class QxDepthState;
class QxFogState;
class QxGeometry;
class QxGraphicsObject;
class QxGraphicsProgram;
class QxGraphicsTexture;
class QxIndexBuffer;
class QxLightState;
class QxMaterialState;
class QxRenderBatch;
class QxRenderCamera;
class QxRenderNode;
class QxRenderState;
class QxShaderParameters;
class QxStateSet;
class QxStatisticsManager;
class QxStencilState;
class QxTexture2D;
class QxTextureCube;
class QxVertexBuffer;
class QxVertexFormat;
class QxWireState;

// The one interface through which the rendering core reaches a graphics interface. A back end provides
// frame control, state application, drawing, capability queries and one back-end object per kind of
// graphics resource; the renderer realises a resource into such an object on its first use, keeps the
// object in the resource and remembers the resource in a registry of its kind until the resource dies or
// everything is released.
//
// Order within a frame (kept by the viewer): checkError, startFrame (once), clearBuffers, any number of
// renderList / renderItem, endFrame. Drawing and realisation run on the render thread; resources may die on
// any thread, so their unbind takes the registries' mutex. A back-end object whose graphics objects can only
// be deleted in the renderer's context (isOwnContextCurrent) and whose resource dies elsewhere waits in a
// queue (guarded by the same mutex) until the back end deletes it in its context: at the start and at the
// end of its frames, in releaseRenderObjects and when it is destroyed. Before deleting a renderer, its owner
// calls releaseRenderObjects so that no resource keeps a back-end object of a dead renderer.
class QxRenderer
{
public:
    enum Type
    {
        eTypeNull = 1,
        eTypeOpenGLES2 = 4,
        eTypeVulkan = 5
    };

    // Bits of clearBuffers' mask.
    enum ClearBits
    {
        eClearColor = 1,
        eClearDepth = 2,
        eClearStencil = 4
    };

    static constexpr int mscTextureUnits = 4;

    using PendingTextures = std::set<QxRefPtr<QxGraphicsTexture>>;

    // The statistics manager is kept, not owned.
    explicit QxRenderer(QxStatisticsManager* statistics);
    QxRenderer(const QxRenderer&) = delete;
    QxRenderer& operator=(const QxRenderer&) = delete;
    // Frees the registries and drops the pending textures only: back-end objects still registered are the
    // owner's to release first, and a back end that queues released objects deletes them in its own
    // destructor (they need the back end alive).
    virtual ~QxRenderer();

    virtual int getType() const = 0;
    // Texture units a pass may sample, from 0; samplers beyond them are ignored, with a warning.
    virtual int getTextureUnitCount() const { return mscTextureUnits; }

    // Draws a node's model from its last batch to its first, refreshing the per-draw values that depend on
    // the node first; batches without a technique are skipped. Nothing for a null node or one without a
    // model (a group, a visual without one).
    virtual void renderList(const QxRenderNode* node);
    // renderList for each node in turn.
    void renderLists(const std::vector<QxRefPtr<QxRenderNode>>& nodes);
    // Draws one batch pass by pass: per pass, refreshes the per-draw values, enables the pass's state set and
    // the batch, and draws unless a sampled texture is not ready (not loaded, not realised or its unit not
    // bound): such a pass is drawn in a later frame. Passes sample the back end's units only
    // (getTextureUnitCount); a pass declaring more samplers draws with those, with a warning. The use-shaders flag
    // is what it was before the call.
    virtual void renderItem(const QxRenderBatch* batch);

    virtual void startFrame(QxRenderCamera* camera) = 0;
    virtual void endFrame() = 0;
    virtual void setViewport(int x, int y, int width, int height) = 0;
    // ClearBits: colour with the clear colour (all channels writable), depth with the clear depth (depth
    // writes on), stencil with the clear stencil value (all bits writable), in one clear.
    virtual void clearBuffers(unsigned int mask) = 0;

    // Whether the calling thread may delete this renderer's back-end objects now: their graphics context is
    // current on it. A renderer without graphics objects always may. Any thread.
    virtual bool isOwnContextCurrent() const { return true; }

    // Clears the resource's pointer to its back-end object, if any, and drops the resource from its registry
    // (state sets have none), under the registries' mutex; then deletes the object where isOwnContextCurrent,
    // or queues it for deleteReleasedObjects otherwise (a state set's object is always deleted at once: it
    // holds no graphics object). Resources call these from their destructors, on the renderer of their
    // back-end object, from whatever thread drops the last reference.
    virtual void unbind(const QxRenderBatch* batch);
    virtual void unbind(const QxVertexFormat* format);
    virtual void unbind(const QxVertexBuffer* buffer);
    virtual void unbind(const QxIndexBuffer* buffer);
    // Binds the texture to a unit (0 to getTextureUnitCount() - 1), realising it on first use once it has
    // pixels; until then the unit gets the null texture and a file texture waits in the pending set for its load
    // (unless its last load failed: see QxGraphicsResource::isLoadFailed). Once uploaded, a file texture
    // gives up its pixels (its file gives them back); other textures keep them, since nothing else could
    // rebuild them after releaseRenderObjects. A back end that overrides these calls them.
    virtual void enable(const QxTexture2D* texture, int unit);
    virtual void unbind(const QxTexture2D* texture);
    virtual void enable(const QxTextureCube* texture, int unit);
    virtual void unbind(const QxTextureCube* texture);
    virtual void unbind(const QxGraphicsProgram* program);
    virtual void unbind(const QxStateSet* stateSet);

    virtual void setAlphaState(const QxAlphaState* state) = 0;
    virtual void setBlendState(const QxBlendState* state) = 0;
    virtual void setCullState(const QxCullState* state) = 0;
    virtual void setClearState(const QxClearState* state) = 0;
    virtual void setColorMaskState(const QxColorMaskState* state) = 0;
    virtual void setDepthState(const QxDepthState* state) = 0;
    virtual void setFogState(const QxFogState* state) = 0;
    virtual void setLightState(const QxLightState* state) = 0;
    virtual void setMaterialState(const QxMaterialState* state) = 0;
    virtual void setStencilState(const QxStencilState* state) = 0;
    virtual void setWireState(const QxWireState* state) = 0;

    // Draws with what is enabled: the primitive type over all vertices, or over the indices when the
    // geometry has an index buffer.
    virtual void drawGeometry(const QxGeometry* geometry) = 0;

    virtual bool supportsShaders() const = 0;
    virtual bool supportsEnhancedShaders() const = 0;
    // Reports pending errors of the graphics interface; called before each frame is drawn.
    virtual void checkError() = 0;
    // Binds no texture to the unit.
    virtual void enableNullTexture(int unit) = 0;

    // A new back-end object for the resource, never null; the caller attaches and registers it.
    virtual QxGraphicsObject* createRenderBatch(const QxRenderBatch* batch) = 0;
    virtual QxGraphicsObject* createVertexFormat(const QxVertexFormat* format) = 0;
    virtual QxGraphicsObject* createVertexBuffer(const QxVertexBuffer* buffer) = 0;
    virtual QxGraphicsObject* createIndexBuffer(const QxIndexBuffer* buffer) = 0;
    virtual QxGraphicsObject* createTexture2D(const QxTexture2D* texture) = 0;
    virtual QxGraphicsObject* createTextureCube(const QxTextureCube* texture) = 0;
    // The parameters are those the program is first enabled with.
    virtual QxGraphicsObject* createGraphicsProgram(const QxGraphicsProgram* program,
                                                    const QxShaderParameters* parameters) = 0;
    virtual QxGraphicsObject* createStateSet(const QxStateSet* stateSet) = 0;

    // Realisation on first use: when the resource has no back-end object, creates one with the kind's create
    // operation and attaches it; then enables that object. Render thread only.
    void enable(const QxRenderBatch* batch);
    void enable(const QxVertexFormat* format);
    void enable(const QxVertexBuffer* buffer);
    void enable(const QxIndexBuffer* buffer);
    // A program is realised with the parameters of its first enable.
    void enable(const QxGraphicsProgram* program, const QxShaderParameters* parameters);
    // A state set is realised the same way but not registered: its back-end object lives until the set dies.
    void enable(const QxStateSet* stateSet);
    // Makes `object` the resource's back-end object, owned by this renderer, and registers the resource
    // (a state set only keeps the object). A back-end object the resource already had is released first.
    void attach(const QxRenderBatch* batch, QxGraphicsObject* object);
    void attach(const QxVertexFormat* format, QxGraphicsObject* object);
    void attach(const QxVertexBuffer* buffer, QxGraphicsObject* object);
    void attach(const QxIndexBuffer* buffer, QxGraphicsObject* object);
    void attach(const QxTexture2D* texture, QxGraphicsObject* object);
    void attach(const QxTextureCube* texture, QxGraphicsObject* object);
    void attach(const QxGraphicsProgram* program, QxGraphicsObject* object);
    void attach(const QxStateSet* stateSet, QxGraphicsObject* object);
    // Disables the resource's back-end object when it has one. Programs are never disabled.
    void disable(const QxRenderBatch* batch);
    void disable(const QxVertexFormat* format);
    void disable(const QxVertexBuffer* buffer);
    void disable(const QxIndexBuffer* buffer);
    void disable(const QxTexture2D* texture, int unit);
    void disable(const QxTextureCube* texture, int unit);
    void disable(const QxGraphicsProgram*) {}
    void disable(const QxStateSet* stateSet);
    // Uploads a realised vertex buffer's bytes again after they changed; nothing for an unrealised one.
    void update(const QxVertexBuffer* buffer);
    // Deletes every registered back-end object (render batches, vertex buffers, vertex formats, index
    // buffers, 2D textures, cube textures, programs), telling each first whether the graphics context is
    // gone, clears the resources' pointers and empties the registries; file textures are set back to
    // eFormatEncoded so that their reloaded file is decoded again. The resources are realised again by their
    // next enable. State sets keep their back-end objects until they die.
    // The queued back-end objects go first, the same way (see deleteReleasedObjects).
    void releaseRenderObjects(bool contextLost);
    // Deletes the back-end objects queued by unbind, and those their deletion queues in turn (an object may
    // hold the last reference to another resource); with `contextLost` they are forgotten instead (told that
    // the context is gone, then deleted). Without `contextLost`, the renderer's context is current on the
    // calling thread. Back ends call it; any thread may queue meanwhile.
    void deleteReleasedObjects(bool contextLost);
    // How many back-end objects wait in the queue. Any thread.
    size_t getReleasedObjectCount() const;
    // The frame presented last, read back by the back end itself: `rgba` gets 8-bit RGBA rows, top row first,
    // 4 x width bytes each. False, with nothing written, where the back end has no frame of its own to read (no
    // frame presented yet, a window surface, or a back end such as OpenGL ES 2 whose host owns and reads the
    // surface). Render thread, outside a frame.
    virtual bool readLastFrame(std::vector<unsigned char>& rgba, int& width, int& height);
    // Hands the file textures that need their image, or whose image has just been uploaded, to the caller
    // (replacing what `out` held) and empties the renderer's set. The viewer calls it after each endFrame.
    void takePendingTextures(PendingTextures& out);

    // The camera handed to shader-value refreshes during drawing; not owned, never changed here.
    void setCamera(QxRenderCamera* camera) { mCamera = camera; }
    QxRenderCamera* getCamera() const { return mCamera; }

    // Components are stored as given, without clamping.
    void setClearColor(const float rgba[4]);
    const float* getClearColor() const { return mClearColor; }
    void setClearDepth(float depth) { mClearDepth = depth; }
    float getClearDepth() const { return mClearDepth; }
    void setClearStencil(int stencil) { mClearStencil = stencil; }
    int getClearStencil() const { return mClearStencil; }

    void setUseShaders(bool useShaders) { mUseShaders = useShaders; }
    bool getUseShaders() const { return mUseShaders; }
    // True between startFrame and endFrame in back ends that track it.
    bool isInFrame() const { return mInFrame; }

    // Null until the back end creates its record.
    QxRenderState* getRenderState() const { return mRenderState; }
    QxStatisticsManager* getStatisticsManager() const { return mStatisticsManager; }

protected:
    float mClearColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float mClearDepth = 1.0f;
    int mClearStencil = 0;
    // Resources realised here and not yet released, by address; they are not referenced.
    std::set<const QxRenderBatch*> mRenderBatches;
    std::set<const QxVertexFormat*> mVertexFormats;
    std::set<const QxVertexBuffer*> mVertexBuffers;
    std::set<const QxIndexBuffer*> mIndexBuffers;
    std::set<const QxTexture2D*> mTextures2D;
    std::set<const QxTextureCube*> mTexturesCube;
    std::set<const QxGraphicsProgram*> mGraphicsPrograms;
    // Guards the registries and the resources' back-end pointers against unbind from other threads.
    mutable QxMutex mMutex;
    // Owned by the back end, which creates it in its constructor.
    QxRenderState* mRenderState = nullptr;
    QxRenderCamera* mCamera = nullptr;
    QxStatisticsManager* mStatisticsManager;
    bool mInFrame = false;
    bool mUseShaders = false;
    // File textures (2D or cube) waiting for their load, or for its completion; referenced.
    PendingTextures mPendingTextures;
    // Back-end objects released where the renderer's context was not current, oldest first; owned, guarded
    // by mMutex. Their resources are gone: the objects only wait for their graphics objects' deletion.
    std::vector<QxGraphicsObject*> mReleasedObjects;

private:
    // Where a resource keeps its back-end object: mRealised, or mRealisation for textures. The renderer is
    // the only writer (each resource kind declares it a friend).
    template <class R> static QxGraphicsObject*& realisedSlot(const R* resource);
    static QxGraphicsObject*& realisedSlot(const QxTexture2D* texture);
    static QxGraphicsObject*& realisedSlot(const QxTextureCube* texture);
    template <class R>
    void attachResource(std::set<const R*>& registry, const R* resource, QxGraphicsObject* object);
    template <class R> void unbindResource(std::set<const R*>& registry, const R* resource);
    template <class R> static void releaseRegistry(std::set<const R*>& registry, bool contextLost);
    template <class T, class Create>
    void enableTexture(std::set<const T*>& registry, const T* texture, int unit, Create create);
    // Whether every sampled unit of the pass can be sampled now; warns once per technique about units
    // beyond the four a back end binds.
    bool samplersReady(const QxShaderParameters& parameters, const QxRenderBatch& batch);
    // One draw of the geometry into the statistics: its primitives, a draw call and its vertices.
    void countDraw(const QxGeometry* geometry);

    // Techniques already warned about, so that a pass drawn every frame warns once.
    std::set<std::string> mWarnedTechniques;
};
