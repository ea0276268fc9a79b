#pragma once

#include "foundation/QxMutex.h"

#include <set>

class QxAlphaState;
class QxBlendState;
class QxCamera2;
class QxClearState;
class QxColorMaskState;
class QxCullState;
class QxDepthState;
class QxFogState;
class QxGeometry;
class QxGraphicsObject;
class QxGraphicsProgram;
class QxIndexBuffer;
class QxLightState;
class QxMaterialState;
class QxRenderBatch;
class QxRenderState;
class QxShaderParameters;
class QxStateSet;
class QxStatisticsManager;
class QxStencilState;
class QxTexture2D;
class QxTextureCube;
class QxVertexBuffer;
class QxVertexFormat;
class QxVisual;
class QxWireState;

// The one interface through which the rendering core reaches a graphics interface. A back end provides
// frame control, state application, drawing, capability queries and one back-end object per kind of
// graphics resource; the renderer realises a resource into such an object on its first use, keeps the
// object in the resource and remembers the resource in a registry of its kind until the resource dies or
// everything is released.
//
// Order within a frame (kept by the viewer): checkError, startFrame (once), clearBuffers, any number of
// renderList / renderItem, endFrame. Drawing and realisation run on the render thread; resources may die on
// any thread, so their unbind takes the registries' mutex. Before deleting a renderer, its owner calls
// releaseRenderObjects so that no resource keeps a back-end object of a dead renderer.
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

    // The statistics manager is kept, not owned.
    explicit QxRenderer(QxStatisticsManager* statistics);
    QxRenderer(const QxRenderer&) = delete;
    QxRenderer& operator=(const QxRenderer&) = delete;
    // Frees the registries only: back-end objects still registered are the owner's to release first.
    virtual ~QxRenderer();

    virtual int getType() const = 0;

    // Draw a visual's render batches, pass by pass of their techniques.
    virtual void renderList(const QxVisual* visual) = 0;
    virtual void renderItem(const QxRenderBatch* batch) = 0;

    virtual void startFrame(QxCamera2* camera) = 0;
    virtual void endFrame() = 0;
    virtual void setViewport(int x, int y, int width, int height) = 0;
    // ClearBits: colour with the clear colour (all channels writable), depth with the clear depth (depth
    // writes on), stencil with the clear stencil value (all bits writable), in one clear.
    virtual void clearBuffers(unsigned int mask) = 0;

    // Deletes the resource's back-end object, if any, clears the resource's pointer and drops the resource
    // from its registry, under the registries' mutex. Resources call these from their destructors, on the
    // renderer of their back-end object, from whatever thread drops the last reference. Render batches,
    // textures and programs do not hold a back-end object of their own yet, so their enable and unbind stay
    // with the back end; state sets have no registry, so the back end deletes their object in its unbind.
    virtual void unbind(const QxRenderBatch* batch) = 0;
    virtual void unbind(const QxVertexFormat* format);
    virtual void unbind(const QxVertexBuffer* buffer);
    virtual void unbind(const QxIndexBuffer* buffer);
    // A texture is bound to a unit from 0 to 3.
    virtual void enable(const QxTexture2D* texture, int unit) = 0;
    virtual void unbind(const QxTexture2D* texture) = 0;
    virtual void enable(const QxTextureCube* texture, int unit) = 0;
    virtual void unbind(const QxTextureCube* texture) = 0;
    virtual void unbind(const QxGraphicsProgram* program) = 0;
    virtual void unbind(const QxStateSet* stateSet) = 0;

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
    void enable(const QxVertexFormat* format);
    void enable(const QxVertexBuffer* buffer);
    void enable(const QxIndexBuffer* buffer);
    // A state set is realised the same way but not registered: its back-end object lives until the set dies.
    void enable(const QxStateSet* stateSet);
    // Makes `object` the resource's back-end object, owned by this renderer, and registers the resource.
    // A back-end object the resource already had is released first.
    void attach(const QxVertexFormat* format, QxGraphicsObject* object);
    void attach(const QxVertexBuffer* buffer, QxGraphicsObject* object);
    void attach(const QxIndexBuffer* buffer, QxGraphicsObject* object);
    // Disables the resource's back-end object when it has one.
    void disable(const QxVertexFormat* format);
    void disable(const QxVertexBuffer* buffer);
    void disable(const QxIndexBuffer* buffer);
    // Uploads a realised vertex buffer's bytes again after they changed; nothing for an unrealised one.
    void update(const QxVertexBuffer* buffer);
    // Deletes every registered back-end object (vertex buffers, then vertex formats, then index buffers),
    // telling each first whether the graphics context is gone, clears the resources' pointers and empties
    // the registries. The resources are realised again by their next enable.
    void releaseRenderObjects(bool contextLost);

    // The camera handed to shader-value refreshes during drawing; not owned, never changed here.
    void setCamera(QxCamera2* camera) { mCamera = camera; }
    QxCamera2* getCamera() const { return mCamera; }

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
    std::set<const QxVertexFormat*> mVertexFormats;
    std::set<const QxVertexBuffer*> mVertexBuffers;
    std::set<const QxIndexBuffer*> mIndexBuffers;
    // Guards the registries and the resources' back-end pointers against unbind from other threads.
    mutable QxMutex mMutex;
    // Owned by the back end, which creates it in its constructor.
    QxRenderState* mRenderState = nullptr;
    QxCamera2* mCamera = nullptr;
    QxStatisticsManager* mStatisticsManager;
    bool mInFrame = false;
    bool mUseShaders = false;

private:
    template <class R>
    void attachResource(std::set<const R*>& registry, const R* resource, QxGraphicsObject* object);
    template <class R> void unbindResource(std::set<const R*>& registry, const R* resource);
    template <class R> static void releaseRegistry(std::set<const R*>& registry, bool contextLost);
};
