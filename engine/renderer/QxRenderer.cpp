#include "renderer/QxRenderer.h"

#include "foundation/QxLogger.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxGraphicsObject.h"
#include "renderer/QxGraphicsProgram.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderNode.h"
#include "renderer/QxRenderState.h"
#include "renderer/QxRenderingTechnique.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexFormat.h"
#include "renderstates/QxStateSet.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "statistics/QxStatisticsManager.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureCube.h"
#include "textures/QxTextureSampler.h"
#include "threads/QxScopedLock.h"

#include <algorithm>
#include <cassert>
#include <type_traits>

QxRenderer::QxRenderer(QxStatisticsManager* statistics) : mStatisticsManager(statistics) {}

QxRenderer::~QxRenderer()
{
    assert(mReleasedObjects.empty() && "a back end that queues released objects deletes them itself");
}

void QxRenderer::setClearColor(const float rgba[4])
{
    for (int i = 0; i < 4; ++i)
        mClearColor[i] = rgba[i];
}

// ---- Realisation -----------------------------------------------------------------------------------------

template <class R> QxGraphicsObject*& QxRenderer::realisedSlot(const R* resource)
{
    return resource->mRealised;
}

QxGraphicsObject*& QxRenderer::realisedSlot(const QxTexture2D* texture)
{
    return texture->mRealisation;
}

QxGraphicsObject*& QxRenderer::realisedSlot(const QxTextureCube* texture)
{
    return texture->mRealisation;
}

template <class R>
void QxRenderer::attachResource(std::set<const R*>& registry, const R* resource, QxGraphicsObject* object)
{
    assert(object);
    if (QxGraphicsObject* previous = realisedSlot(resource); previous && previous != object)
        previous->getRenderer()->unbind(resource);
    QxScopedLock lock(&mMutex);
    object->mRenderer = this;
    realisedSlot(resource) = object;
    registry.insert(resource);
}

template <class R> void QxRenderer::unbindResource(std::set<const R*>& registry, const R* resource)
{
    QxGraphicsObject* object = nullptr;
    {
        QxScopedLock lock(&mMutex);
        QxGraphicsObject*& slot = realisedSlot(resource);
        object = slot;
        slot = nullptr;
        registry.erase(resource);
        // Deleted elsewhere, its graphics objects would stay in the driver for as long as the context lives.
        if (object && !isOwnContextCurrent()) {
            mReleasedObjects.push_back(object);
            return;
        }
    }
    if (object)
        object->release();
}

template <class R> void QxRenderer::releaseRegistry(std::set<const R*>& registry, bool contextLost)
{
    for (const R* resource : registry) {
        QxGraphicsObject*& slot = realisedSlot(resource);
        if (QxGraphicsObject* object = slot) {
            object->setContextLost(contextLost);
            slot = nullptr;
            object->release();
        }
    }
    registry.clear();
}

void QxRenderer::unbind(const QxRenderBatch* batch)
{
    unbindResource(mRenderBatches, batch);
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

void QxRenderer::unbind(const QxTexture2D* texture)
{
    unbindResource(mTextures2D, texture);
}

void QxRenderer::unbind(const QxTextureCube* texture)
{
    unbindResource(mTexturesCube, texture);
}

void QxRenderer::unbind(const QxGraphicsProgram* program)
{
    unbindResource(mGraphicsPrograms, program);
}

void QxRenderer::unbind(const QxStateSet* stateSet)
{
    QxGraphicsObject* object = nullptr;
    {
        QxScopedLock lock(&mMutex);
        object = stateSet->mRealised;
        stateSet->mRealised = nullptr;
    }
    // Outside the lock: the object may hold the last reference to a texture, whose unbind takes it.
    if (object)
        object->release();
}

void QxRenderer::enable(const QxRenderBatch* batch)
{
    if (!batch->mRealised)
        attach(batch, createRenderBatch(batch));
    batch->mRealised->enable(this);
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

void QxRenderer::enable(const QxGraphicsProgram* program, const QxShaderParameters* parameters)
{
    if (!program->mRealised)
        attach(program, createGraphicsProgram(program, parameters));
    program->mRealised->enable(this, program, parameters);
}

void QxRenderer::enable(const QxStateSet* stateSet)
{
    if (!stateSet->mRealised)
        attach(stateSet, createStateSet(stateSet));
    stateSet->mRealised->enable(this, stateSet);
}

// Textures are realised only once they hold pixels. Loads never write into a texture that frames draw: the
// main thread publishes a decoded image whole (QxGraphicsTexture::takeImage), so the pixels and the level
// tables read here belong together.
template <class T, class Create>
void QxRenderer::enableTexture(std::set<const T*>& registry, const T* texture, int unit, Create create)
{
    QxGraphicsObject* object = texture->mRealisation;
    if (!object) {
        // The caller's reference may be the last one a load completion drops meanwhile.
        const QxRefPtr<T> keep(const_cast<T*>(texture));
        const bool fromFile = texture->getKind() == QxEngine::QxGraphicsResource::eKindFile;
        const QxDataBuffer* data = texture->getData();
        if (data && data->getData()) {
            object = create(texture);
            // Only a file texture can get its pixels back (by loading its file again), so only a file
            // texture drops its CPU copy once uploaded; any other would stay blank after a release.
            if (fromFile)
                const_cast<T*>(texture)->releaseData();
        }
        if (object)
            attachResource(registry, texture, object);
        // Not loaded, not loading and its last load did not fail: its load is to be started. Loading and now
        // uploaded: its load is to be completed. A failed file waits for its bytes to be replaced instead of
        // being read again every frame.
        const bool toStart = !object && !texture->isLoading() && !texture->isLoadFailed();
        const bool toComplete = object && texture->isLoading();
        if (fromFile && (toStart || toComplete))
            mPendingTextures.insert(QxRefPtr<QxGraphicsTexture>(const_cast<T*>(texture)));
        if (!object) {
            enableNullTexture(unit);
            return;
        }
    }
    object->enable(this, unit);
}

void QxRenderer::enable(const QxTexture2D* texture, int unit)
{
    enableTexture(mTextures2D, texture, unit, [this](const QxTexture2D* t) { return createTexture2D(t); });
}

void QxRenderer::enable(const QxTextureCube* texture, int unit)
{
    enableTexture(mTexturesCube, texture, unit, [this](const QxTextureCube* t) { return createTextureCube(t); });
}

void QxRenderer::attach(const QxRenderBatch* batch, QxGraphicsObject* object)
{
    attachResource(mRenderBatches, batch, object);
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

void QxRenderer::attach(const QxTexture2D* texture, QxGraphicsObject* object)
{
    attachResource(mTextures2D, texture, object);
}

void QxRenderer::attach(const QxTextureCube* texture, QxGraphicsObject* object)
{
    attachResource(mTexturesCube, texture, object);
}

void QxRenderer::attach(const QxGraphicsProgram* program, QxGraphicsObject* object)
{
    attachResource(mGraphicsPrograms, program, object);
}

void QxRenderer::attach(const QxStateSet* stateSet, QxGraphicsObject* object)
{
    assert(object);
    if (QxGraphicsObject* previous = stateSet->mRealised; previous && previous != object)
        previous->getRenderer()->unbind(stateSet);
    QxScopedLock lock(&mMutex);
    object->mRenderer = this;
    stateSet->mRealised = object;
}

void QxRenderer::disable(const QxRenderBatch* batch)
{
    if (batch->mRealised)
        batch->mRealised->disable(this);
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

void QxRenderer::disable(const QxTexture2D* texture, int unit)
{
    if (texture->mRealisation)
        texture->mRealisation->disable(this, unit);
}

void QxRenderer::disable(const QxTextureCube* texture, int unit)
{
    if (texture->mRealisation)
        texture->mRealisation->disable(this, unit);
}

void QxRenderer::disable(const QxStateSet* stateSet)
{
    assert(stateSet->mRealised);
    if (stateSet->mRealised)
        stateSet->mRealised->disable(this, stateSet);
}

void QxRenderer::update(const QxVertexBuffer* buffer)
{
    if (buffer->mRealised)
        buffer->mRealised->upload(this);
}

void QxRenderer::deleteReleasedObjects(bool contextLost)
{
    for (;;) {
        std::vector<QxGraphicsObject*> objects;
        {
            QxScopedLock lock(&mMutex);
            objects.swap(mReleasedObjects);
        }
        if (objects.empty())
            return;
        // Outside the lock: a deletion may drop the last reference to another resource, whose unbind takes it.
        for (QxGraphicsObject* object : objects) {
            if (contextLost)
                object->setContextLost(true);
            object->release();
        }
    }
}

size_t QxRenderer::getReleasedObjectCount() const
{
    QxScopedLock lock(&mMutex);
    return mReleasedObjects.size();
}

void QxRenderer::releaseRenderObjects(bool contextLost)
{
    deleteReleasedObjects(contextLost);
    QxScopedLock lock(&mMutex);
    releaseRegistry(mRenderBatches, contextLost);
    releaseRegistry(mVertexBuffers, contextLost);
    releaseRegistry(mVertexFormats, contextLost);
    releaseRegistry(mIndexBuffers, contextLost);
    // A realised file texture has given up its pixels: its reloaded file must be decoded again. Other
    // textures kept theirs, decoded, and keep their format.
    auto resetFileTextures = [](const auto& registry) {
        for (const auto* texture : registry) {
            if (texture->getKind() != QxEngine::QxGraphicsResource::eKindFile)
                continue;
            using Texture = std::remove_cvref_t<decltype(*texture)>;
            const_cast<Texture*>(texture)->setFormat(QxGraphicsTexture::eFormatEncoded);
        }
    };
    resetFileTextures(mTextures2D);
    resetFileTextures(mTexturesCube);
    releaseRegistry(mTextures2D, contextLost);
    releaseRegistry(mTexturesCube, contextLost);
    releaseRegistry(mGraphicsPrograms, contextLost);
}

bool QxRenderer::readLastFrame(std::vector<unsigned char>&, int&, int&)
{
    return false;
}

void QxRenderer::takePendingTextures(PendingTextures& out)
{
    if (&out != &mPendingTextures)
        out = mPendingTextures;
    mPendingTextures.clear();
}

// ---- Drawing ---------------------------------------------------------------------------------------------

namespace {

void refreshPerDraw(const QxShaderParameters* parameters, const QxGeometry* geometry, const QxRenderCamera* camera)
{
    if (!parameters)
        return;
    for (QxShaderValue* value : parameters->getRefreshList())
        if (value->isPerDraw())
            value->update(geometry, camera);
}

// The objects a draw of a node reads, one level after another, each reached through the one before: the
// node (with its world matrix), its model, the model's batch list, its last batch (drawn first) and that
// batch's back-end object, the batch's technique, the technique's pass list, the first pass and its back-end
// object, the pass's shader parameters, their refresh list and sampler slots, the first value refreshed and
// the first sampler, and the value's storage and the sampler's texture. A cursor holds how far one node's
// chain has been fetched, so that each level costs one step from the level before instead of a walk from the
// node. The pointers a cursor keeps stay valid over the few draws it runs ahead: the nodes are held by the
// list, and nothing a draw runs changes another node's chain (per-draw values write only their own storage,
// realising makes back-end objects and frees none of the data model's).
constexpr int mscDrawChainLevels = 11;

struct DrawChainCursor
{
    const QxRenderNode* node = nullptr;
    const QxModel* model = nullptr;
    const QxRenderBatch* batch = nullptr;
    const QxRenderingTechniqueInstance* technique = nullptr;
    const QxStateSet* stateSet = nullptr;
    const QxShaderParameters* parameters = nullptr;
    const QxShaderValue* value = nullptr;
    const QxTextureSampler* sampler = nullptr;
};

// Every line of an object of `bytes` bytes; the members a draw reads often lie past the first.
void prefetchObject(const void* object, std::size_t bytes)
{
    const char* begin = static_cast<const char*>(object);
    for (std::size_t offset = 0; offset < bytes; offset += 64)
        __builtin_prefetch(begin + offset);
    __builtin_prefetch(begin + bytes - 1);
}

template <class T> void prefetchObject(const T* object)
{
    if (object)
        prefetchObject(object, sizeof(T));
}

// Takes the cursor from the level before to `level` and fetches the objects of that level. False where the
// chain stops.
bool stepDrawChain(DrawChainCursor& cursor, int level)
{
    switch (level) {
    case 0:
        // A visual keeps what the draw reads of it (its model, its world transform) in its first three lines.
        if (!cursor.node)
            return false;
        prefetchObject(cursor.node, 3 * 64);
        return true;
    case 1: {
        cursor.model = cursor.node->getDrawModel();
        if (!cursor.model)
            return false;
        prefetchObject(cursor.model);
        const char* world = reinterpret_cast<const char*>(cursor.node->getDrawWorldMatrix().data());
        __builtin_prefetch(world);
        __builtin_prefetch(world + sizeof(QxMatrix4f) - 1);
        return true;
    }
    case 2:
        if (cursor.model->getRenderBatches().empty())
            return false;
        __builtin_prefetch(&cursor.model->getRenderBatches().back());
        return true;
    case 3:
        cursor.batch = cursor.model->getRenderBatches().back().get();
        prefetchObject(cursor.batch);
        return cursor.batch;
    case 4:
        cursor.technique = cursor.batch->getTechnique();
        if (const QxGraphicsObject* realised = cursor.batch->getRealised())
            __builtin_prefetch(realised);
        prefetchObject(cursor.technique);
        return cursor.technique;
    case 5:
        if (cursor.technique->getPassStateSets().empty())
            return false;
        __builtin_prefetch(cursor.technique->getPassStateSets().data());
        return true;
    case 6:
        cursor.stateSet = cursor.technique->getPassStateSets().front().get();
        prefetchObject(cursor.stateSet);
        return cursor.stateSet;
    case 7:
        cursor.parameters = cursor.stateSet->getShaderParameters();
        if (const QxGraphicsObject* realised = cursor.stateSet->getRealised())
            __builtin_prefetch(realised);
        prefetchObject(cursor.parameters);
        return cursor.parameters;
    case 8:
        if (!cursor.parameters->getRefreshList().empty())
            __builtin_prefetch(cursor.parameters->getRefreshList().data());
        if (cursor.parameters->getSamplerCount() > 0)
            __builtin_prefetch(cursor.parameters->getOwnSamplerSlots());
        return true;
    case 9:
        cursor.value =
            cursor.parameters->getRefreshList().empty() ? nullptr : cursor.parameters->getRefreshList().front();
        cursor.sampler = cursor.parameters->getSamplerCount() > 0 ? cursor.parameters->getSampler(0) : nullptr;
        if (cursor.value)
            __builtin_prefetch(cursor.value);
        prefetchObject(cursor.sampler);
        return cursor.value || cursor.sampler;
    default:
        if (cursor.value)
            __builtin_prefetch(cursor.value->getData());
        if (const QxGraphicsTexture* texture = cursor.sampler ? cursor.sampler->getTexture() : nullptr) {
            // A texture's back-end object is kept by the kind of texture, just past what all textures share.
            __builtin_prefetch(texture);
            __builtin_prefetch(reinterpret_cast<const char*>(texture) + sizeof(QxGraphicsTexture));
        }
        return false;
    }
}

} // namespace

void QxRenderer::renderLists(const std::vector<QxRefPtr<QxRenderNode>>& nodes)
{
    // A frame draws tens of thousands of nodes whose objects lie scattered in memory, and each draw walks a
    // chain of them, every step waiting for the one before to come from memory. Fetching the chain of the
    // nodes a few places ahead, one level further for each place nearer, lets those waits overlap. The
    // fetches start before the first draw, so that the first nodes are fetched as far as the others.
    constexpr std::ptrdiff_t mscPlacesPerLevel = 2;
    constexpr std::ptrdiff_t mscLead = mscPlacesPerLevel * mscDrawChainLevels;
    // One cursor per node in flight: more slots than places ahead, a power of two.
    constexpr std::size_t mscSlots = 32;
    static_assert(mscSlots > std::size_t(mscLead));
    DrawChainCursor cursors[mscSlots];
    const auto count = static_cast<std::ptrdiff_t>(nodes.size());
    for (std::ptrdiff_t i = -mscLead; i < count; ++i) {
        for (int level = 0; level < mscDrawChainLevels; ++level) {
            const std::ptrdiff_t ahead = i + mscPlacesPerLevel * (mscDrawChainLevels - level);
            if (ahead < 0 || ahead >= count)
                continue;
            DrawChainCursor& cursor = cursors[std::size_t(ahead) % mscSlots];
            if (level == 0)
                cursor = DrawChainCursor{nodes[std::size_t(ahead)].get()};
            else if (!cursor.node)
                continue;
            if (!stepDrawChain(cursor, level))
                cursor.node = nullptr;
        }
        if (i >= 0)
            renderList(nodes[std::size_t(i)].get());
    }
}

void QxRenderer::renderList(const QxRenderNode* node)
{
    const QxModel* model = node ? node->getDrawModel() : nullptr;
    if (!model)
        return;
    const auto& batches = model->getRenderBatches();
    for (auto it = batches.rbegin(); it != batches.rend(); ++it) {
        const QxRenderBatch* batch = it->get();
        const QxRenderingTechniqueInstance* technique = batch ? batch->getTechnique() : nullptr;
        if (!technique)
            continue;
        const QxStateSet* first = technique->getPassStateSet(0);
        if (const QxShaderParameters* parameters = first ? first->getShaderParameters() : nullptr)
            for (QxShaderValue* value : parameters->getRefreshList())
                if (value->isPerDraw())
                    value->updateForNode(node, mCamera);
        renderItem(batch);
    }
}

void QxRenderer::renderItem(const QxRenderBatch* batch)
{
    const QxRenderingTechniqueInstance* technique = batch ? batch->getTechnique() : nullptr;
    if (!technique)
        return;
    // Restored at the end: a program-less single pass switches shaders off for itself only, whatever the
    // owner had chosen before.
    const bool useShaders = mUseShaders;
    const int passes = technique->getNbPasses();
    if (passes == 1) {
        const QxStateSet* only = technique->getPassStateSet(0);
        if (!only || !only->getProgram())
            mUseShaders = false;
    }
    const QxGeometry* geometry = batch->getGeometry();
    for (int pass = 0; pass < passes; ++pass) {
        const QxStateSet* stateSet = technique->getPassStateSet(pass);
        if (stateSet) {
            const QxShaderParameters* parameters = stateSet->getShaderParameters();
            refreshPerDraw(parameters, geometry, mCamera);
            enable(stateSet);
            enable(batch);
            if (parameters && !samplersReady(*parameters, *batch))
                continue;
        }
        drawGeometry(geometry);
        countDraw(geometry);
    }
    mUseShaders = useShaders;
}

void QxRenderer::countDraw(const QxGeometry* geometry)
{
    if (!mStatisticsManager || !geometry)
        return;
    const QxVertexBuffer* vertices = geometry->getVertexBuffer();
    const QxIndexBuffer* indices = geometry->getIndexBuffer();
    const int nbVertices = vertices ? vertices->getNbVertices() : 0;
    const int drawn = indices ? indices->getNbIndices() : nbVertices;
    mStatisticsManager->addPrimitives(geometry->getPrimitiveType(), static_cast<uint32_t>(drawn));
    mStatisticsManager->addInt(QxStatisticsRecord::eNumVertices, nbVertices);
}

bool QxRenderer::samplersReady(const QxShaderParameters& parameters, const QxRenderBatch& batch)
{
    const int declared = parameters.getSamplerCount();
    const int units = getTextureUnitCount();
    if (declared > units) {
        const QxRenderingTechnique* technique = batch.getTechnique()->getTechnique();
        const std::string name = technique ? technique->getName() : std::string();
        if (mWarnedTechniques.insert(name).second) {
            QxLogger logger(2);
            QxLogStream stream = logger.log(2);
            stream << "Technique '" << name << "' samples " << declared << " textures; only units 0 to "
                   << units - 1 << " are bound, the others are ignored";
            stream.flush();
        }
    }
    bool ready = true;
    for (int unit = 0; unit < std::min(declared, units); ++unit) {
        const QxTextureSampler* sampler = parameters.getSampler(unit);
        const QxGraphicsTexture* texture = sampler ? sampler->getTexture() : nullptr;
        const bool unitReady =
            texture && texture->getRealisation() && mRenderState && mRenderState->isTextureUnitBound(unit);
        ready = ready && unitReady;
    }
    return ready;
}
