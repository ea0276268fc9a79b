#pragma once

class QxGraphicsProgram;
class QxRenderer;
class QxShaderParameters;
class QxStateSet;

// A back-end object: what a renderer makes of one graphics resource when it realises it. It belongs to the
// renderer that created it (mRenderer), which lets go of it (release) when the resource dies or when
// everything is released; the resource only points at it. Each kind of resource uses the enable and disable forms
// that carry its arguments; the others stay empty.
class QxGraphicsObject
{
public:
    explicit QxGraphicsObject(QxRenderer* renderer) : mRenderer(renderer) {}
    QxGraphicsObject(const QxGraphicsObject&) = delete;
    QxGraphicsObject& operator=(const QxGraphicsObject&) = delete;
    virtual ~QxGraphicsObject() = default;

    // What the renderer calls where it is done with the object, instead of deleting it: the base deletes it.
    // A back end whose objects are also held by its frames in flight drops its own reference instead, so
    // that the object goes with the last frame that uses it (and is never deleted twice).
    virtual void release() { delete this; }

    // Once the graphics context is gone, a back end's destructor forgets its graphics-interface objects
    // instead of deleting them.
    virtual void setContextLost(bool contextLost) { mContextLost = contextLost; }
    virtual void releaseStagingResources() {}
    virtual void invalidate() {}
    virtual void cleanup() {}

    // Render batches, vertex formats, vertex and index buffers.
    virtual void enable(QxRenderer*) {}
    virtual void disable(QxRenderer*) {}
    // 2D and cube textures, on a texture unit.
    virtual void enable(QxRenderer*, int) {}
    virtual void disable(QxRenderer*, int) {}
    // Graphics programs, with the parameters of the pass; a program is never disabled.
    virtual void enable(QxRenderer*, const QxGraphicsProgram*, const QxShaderParameters*) {}
    // State sets.
    virtual void enable(QxRenderer*, const QxStateSet*) {}
    virtual void disable(QxRenderer*, const QxStateSet*) {}
    // Vertex buffers: uploads the buffer's current bytes again.
    virtual void upload(QxRenderer*) {}

    QxRenderer* getRenderer() const { return mRenderer; }
    bool isContextLost() const { return mContextLost; }

protected:
    friend class QxRenderer;

    QxRenderer* mRenderer;
    bool mContextLost = false;
};
