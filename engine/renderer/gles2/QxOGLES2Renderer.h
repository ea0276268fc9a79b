#pragma once

#include "renderer/QxRenderer.h"

#include <atomic>
#include <set>
#include <string>

struct QxOGLES2Functions;
class QxOGLES2RenderState;

// The renderer of type 4: draws through OpenGL ES 2 in the context that is current and into the framebuffer
// that is bound; it never makes, binds or presents framebuffers. A state operation issues GL calls only for
// values that differ from its render state (the cache of what GL holds). Alpha test, fog, material and
// lights have no GL state here: the state sets hand them to the programs as uniforms.
//
// Draws on the thread whose context is current, from construction (which sets GL state and takes the
// current context as its own) to destruction. Back-end objects released where that context is not current
// (load threads, the main thread between frames) wait in the base's queue and are deleted at the start and
// at the end of the next frame, by releaseRenderObjects(false), or when the renderer is destroyed with its
// context current. The owner releases the back-end objects (releaseRenderObjects, false while the context
// lives) before deleting it; whatever is left is then forgotten without GL calls unless the context is
// current.
class QxOGLES2Renderer : public QxRenderer
{
public:
    // The kinds of GL object the back end makes and deletes.
    enum GLObjectKind
    {
        eGLBuffer,
        eGLTexture,
        eGLShader,
        eGLProgram,
        eGLObjectKindCount
    };

    // What became of the GL objects of one kind that every renderer of the process made.
    struct GLObjectCounts
    {
        long long mCreated = 0;
        // Deleted with their renderer's context current.
        long long mDeleted = 0;
        // Let go without a deletion: the context was lost, or it was not current where the object went.
        // The driver keeps them until their context is destroyed.
        long long mAbandoned = 0;
        // What the drivers still hold, abandoned objects included.
        long long getLive() const { return mCreated - mDeleted; }
    };

    // The GL entry points, kept and not owned (they outlive the renderer); null: the system's library.
    explicit QxOGLES2Renderer(QxStatisticsManager* statistics, const QxOGLES2Functions* gl = nullptr);
    ~QxOGLES2Renderer() override;

    // Whether the calling thread has a current EGL context for the system's library to draw into.
    static bool isContextCurrent();
    // Whether the context that was current when the renderer was made is current on the calling thread.
    bool isOwnContextCurrent() const override;

    // Any thread; the counts of the kinds are read one after the other, not as one snapshot.
    static GLObjectCounts getObjectCounts(GLObjectKind kind);

    int getType() const override { return eTypeOpenGLES2; }
    int getTextureUnitCount() const override;

    // Marks the frame, deletes the queued back-end objects when the context is current and applies the whole
    // render state; the camera is not used here.
    void startFrame(QxRenderCamera* camera) override;
    // Disables every vertex attribute array, unbinds the array and element buffers and deletes the queued
    // back-end objects when the context is current.
    void endFrame() override;
    void setViewport(int x, int y, int width, int height) override;
    void clearBuffers(unsigned int mask) override;

    // Passed to the programs as uniforms by the state sets: nothing to do here.
    void setAlphaState(const QxAlphaState*) override {}
    void setBlendState(const QxBlendState* state) override;
    void setCullState(const QxCullState* state) override;
    // Clears at once the buffers it names; unlike clearBuffers it leaves the write masks as they are.
    void setClearState(const QxClearState* state) override;
    // An enabled mask sets the colour write mask; a disabled one leaves it. Not cached.
    void setColorMaskState(const QxColorMaskState* state) override;
    void setDepthState(const QxDepthState* state) override;
    void setFogState(const QxFogState*) override {}
    void setLightState(const QxLightState*) override {}
    void setMaterialState(const QxMaterialState*) override {}
    void setStencilState(const QxStencilState* state) override;
    // Drawing reads it: triangles become lines.
    void setWireState(const QxWireState* state) override;

    // Draws the geometry with what the pass enabled. Nothing is drawn, with one warning per cause and object,
    // when the pass has no linked program, the primitive type is unknown, the indices are not 1, 2 or 4 bytes
    // wide or one of them points past the vertices.
    void drawGeometry(const QxGeometry* geometry) override;

    bool supportsShaders() const override { return true; }
    bool supportsEnhancedShaders() const override { return true; }
    // GL errors are not queried.
    void checkError() override {}
    // Binds no 2D texture to the unit (0 to 7; others are ignored) and counts the unit as bound.
    void enableNullTexture(int unit) override;

    QxGraphicsObject* createRenderBatch(const QxRenderBatch* batch) override;
    QxGraphicsObject* createVertexFormat(const QxVertexFormat* format) override;
    QxGraphicsObject* createVertexBuffer(const QxVertexBuffer* buffer) override;
    QxGraphicsObject* createIndexBuffer(const QxIndexBuffer* buffer) override;
    QxGraphicsObject* createTexture2D(const QxTexture2D* texture) override;
    QxGraphicsObject* createTextureCube(const QxTextureCube* texture) override;
    QxGraphicsObject* createGraphicsProgram(const QxGraphicsProgram* program,
                                            const QxShaderParameters* parameters) override;
    QxGraphicsObject* createStateSet(const QxStateSet* stateSet) override;

    using QxRenderer::unbind;
    void unbind(const QxStateSet* stateSet) override;

    // For the back-end objects.
    const QxOGLES2Functions& gl() const { return *mGL; }
    QxOGLES2RenderState& state() const { return *mState; }
    // Makes the unit the active one, through the cache.
    void activateUnit(int unit);
    // Binds no 2D texture on units 0 to count - 1 and clears their flags and records, so that each is
    // bound again by the next sampler that uses it.
    void unbindSamplerUnits(int count);
    // Counts a GL object the back end made; name 0 (nothing was made) is not counted.
    static void countCreated(GLObjectKind kind, unsigned name);
    // Deletes a GL object of this renderer with its context current, unless `contextLost`. Where the context
    // is lost or not current the object is only counted as abandoned: a GL call would reach no context, or
    // another context's object of the same name.
    void deleteObject(GLObjectKind kind, unsigned name, bool contextLost);
    // Writes one warning line, once per key (so that a fault met every frame is reported once).
    void warnOnce(const std::string& key, const std::string& message);
    void warn(const std::string& message);

    // Whether passes draw with program variants that leave out what their states switch off (the default),
    // or always with the full programs (to compare the two).
    void setProgramVariants(bool on) { mProgramVariants = on; }
    bool getProgramVariants() const { return mProgramVariants; }

    // The GL constant of an engine enumeration value; the first of its table for a value outside it.
    static unsigned toGLBlendSrc(int factor);
    static unsigned toGLBlendDst(int factor);
    static unsigned toGLCompare(int function);
    static unsigned toGLStencilOp(int op);

private:
    void applyRenderState();
    // Switches GL's blending for a draw of the vertices: as the pass asked, but off where the draw's fragments
    // are all opaque and the blend function would keep them as they are.
    void switchBlending(const QxVertexBuffer* vertices);

    static std::atomic<long long> msCreated[eGLObjectKindCount];
    static std::atomic<long long> msDeleted[eGLObjectKindCount];
    static std::atomic<long long> msAbandoned[eGLObjectKindCount];

    const QxOGLES2Functions* mGL;
    // The EGL context current at construction (EGL_NO_CONTEXT for a renderer made without one, over GL
    // entry points of a test).
    void* mContext;
    QxOGLES2RenderState* mState;
    // State sets realised here and still alive: the base keeps no registry of them.
    std::set<const QxStateSet*> mStateSets;
    std::set<std::string> mWarned;
    bool mProgramVariants = true;
};
