/*
 * Turns resources into back-end objects when they are first enabled and keeps those objects until
 * they are unbound or released. An enable that finds mRealised null calls the back end's create
 * function, and attach then records the resource in its kind's registry under the mutex; later
 * enables reuse the object. Unbinding deletes one object and its entry, while releaseRenderObjects
 * empties all three registries. State sets are realised as well but enter no registry.
 */
#include "Renderer/QxRenderer.h"

#include "Renderer/QxGraphicsObject.h"
#include "Renderer/QxIndexBuffer.h"
#include "Renderer/QxStateSet.h"
#include "Renderer/QxVertexBuffer.h"
#include "Renderer/QxVertexFormat.h"
#include "foundation/QxScopedLock.h"

#include <cassert>

QxRenderer::QxRenderer(QxStatisticsManager* statistics) : mStatisticsManager(statistics) {}

QxRenderer::~QxRenderer() = default;

void QxRenderer::setClearColor(const float rgba[4])
{
    for (int i = 0; i < 4; ++i)
        mClearColor[i] = rgba[i];
}

// Every kind keeps its back-end object in a mutable `mRealised` that only the renderer writes.
template <class R>
void QxRenderer::attachResource(std::set<const R*>& registry, const R* resource, QxGraphicsObject* object)
{
    assert(object);
    // The old object may belong to another renderer, so it is unbound through its own one, which
    // also drops the entry there. This comes before the lock because that unbind locks its
    // renderer's mutex, which may be this one. Attaching the same object again skips the step,
    // which would otherwise delete it.
    if (QxGraphicsObject* previous = resource->mRealised; previous && previous != object)
        previous->getRenderer()->unbind(resource);
    QxScopedLock lock(&mMutex);
    object->mRenderer = this;
    resource->mRealised = object;
    registry.insert(resource);
}

// Unbinding an unrealised resource changes nothing, as deleting null and erasing an absent key
// have no effect.
template <class R> void QxRenderer::unbindResource(std::set<const R*>& registry, const R* resource)
{
    QxScopedLock lock(&mMutex);
    delete resource->mRealised;
    resource->mRealised = nullptr;
    registry.erase(resource);
}

// Takes no lock itself, so the caller must hold the mutex. Entries are cleared together after the
// loop, since erasing inside it would invalidate the iterator.
template <class R> void QxRenderer::releaseRegistry(std::set<const R*>& registry, bool contextLost)
{
    for (const R* resource : registry) {
        if (QxGraphicsObject* object = resource->mRealised) {
            object->setContextLost(contextLost);
            delete object;
            resource->mRealised = nullptr;
        }
    }
    registry.clear();
}

void QxRenderer::unbind(const QxVertexFormat* format)
{
    unbindResource(mVertexFormats, format);
}

void QxRenderer::unbind(const QxVertexBuffer* buffer)
{
    unbindResource(mVertexBuffers, buffer);
}

void QxRenderer::unbind(const QxIndexBuffer* buffer)
{
    unbindResource(mIndexBuffers, buffer);
}

void QxRenderer::enable(const QxVertexFormat* format)
{
    if (!format->mRealised)
        attach(format, createVertexFormat(format));
    format->mRealised->enable(this);
}

void QxRenderer::enable(const QxVertexBuffer* buffer)
{
    if (!buffer->mRealised)
        attach(buffer, createVertexBuffer(buffer));
    buffer->mRealised->enable(this);
}

void QxRenderer::enable(const QxIndexBuffer* buffer)
{
    if (!buffer->mRealised)
        attach(buffer, createIndexBuffer(buffer));
    buffer->mRealised->enable(this);
}

void QxRenderer::enable(const QxStateSet* stateSet)
{
    if (!stateSet->mRealised) {
        QxGraphicsObject* object = createStateSet(stateSet);
        // Set here because state sets bypass attachResource, which does this for the other kinds.
        object->mRenderer = this;
        stateSet->mRealised = object;
    }
    stateSet->mRealised->enable(this, stateSet);
}

void QxRenderer::attach(const QxVertexFormat* format, QxGraphicsObject* object)
{
    attachResource(mVertexFormats, format, object);
}

void QxRenderer::attach(const QxVertexBuffer* buffer, QxGraphicsObject* object)
{
    attachResource(mVertexBuffers, buffer, object);
}

void QxRenderer::attach(const QxIndexBuffer* buffer, QxGraphicsObject* object)
{
    attachResource(mIndexBuffers, buffer, object);
}

void QxRenderer::disable(const QxVertexFormat* format)
{
    if (format->mRealised)
        format->mRealised->disable(this);
}

void QxRenderer::disable(const QxVertexBuffer* buffer)
{
    if (buffer->mRealised)
        buffer->mRealised->disable(this);
}

void QxRenderer::disable(const QxIndexBuffer* buffer)
{
    if (buffer->mRealised)
        buffer->mRealised->disable(this);
}

void QxRenderer::update(const QxVertexBuffer* buffer)
{
    if (buffer->mRealised)
        buffer->mRealised->upload(this);
}

void QxRenderer::releaseRenderObjects(bool contextLost)
{
    // One lock covers all three registries, so an unbind on another thread runs either before the
    // whole release or after it.
    QxScopedLock lock(&mMutex);
    releaseRegistry(mVertexBuffers, contextLost);
    releaseRegistry(mVertexFormats, contextLost);
    releaseRegistry(mIndexBuffers, contextLost);
}
