/*
 * Gives a terrain tile its image. The decoded image waits in mImage until complete() moves it into
 * the tile's texture, builds one technique instance around that texture and sets it on all batches
 * below the tile node. The layer's diffuse matrix is written to the instance last, once the layer
 * has computed it. Members that cancel() empties are read under the request's mutex, and the
 * texture's load job decides whether this request may still touch the texture.
 */
#include "layers/QxTerrainImageRequest.h"

#include "archivemanager/QxArchiveManager.h"
#include "archivemanager/QxArchiveManagerHost.h"
#include "camera/QxCamera2.h"
#include "layerdata/QxSpatialLayout.h"
#include "layers/QxTerrainLayer.h"
#include "layers/QxTerrainTileContext.h"
#include "objects/QxVisual.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderstates/QxCullState.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxCollectVisitor.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "textures/QxGraphicsTexture.h"
#include "textures/QxTextureSampler.h"
#include "threads/QxScopedLock.h"

// A negative tile id or a null texture passes a null archive to the base class, since -1 would
// otherwise turn into entry 4294967295. The layer must not be null, because its name is read in
// any case.
QxTerrainImageRequest::QxTerrainImageRequest(QxTerrainLayer* layer, QxSpatial* tileNode, int tileId,
                                             QxGraphicsTexture* texture)
    : QxArchiveEntryRequest(tileId >= 0 && texture ? layer->getCartoArchive() : nullptr,
                            static_cast<uint32_t>(tileId)),
      mLayer(layer), mTileNode(tileNode), mTexture(texture), mTileId(tileId),
      mName("terrain_" + layer->getName() + "_tex")
{}

QxTerrainImageRequest::~QxTerrainImageRequest() = default;

void QxTerrainImageRequest::updatePriority(QxCamera2* camera)
{
    if (isCancelled() || !mLayer->isVisible() || !camera) {
        mPriority.store(0.0f);
        return;
    }
    // Half the layout's priority places the image below requests that use it in full: a tile rated
    // 0.8 gives 0.4 here. Without a layout the last priority stays.
    if (const QxSpatialLayout* layout = mLayer->getSpatialLayout())
        mPriority.store(0.5f * layout->computeTilePriority(mTileId, *camera));
}

std::string QxTerrainImageRequest::deliver(const QxObject& entry)
{
    return keepImage(entry, mImage);
}

QxArchiveManager* QxTerrainImageRequest::getArchiveManager() const
{
    // Needs no lock, because cancel() does not empty mLayer.
    return mLayer->getArchiveManager();
}

void QxTerrainImageRequest::complete()
{
    if (isCancelled())
        return;
    QxRefPtr<QxSpatial> tileNode;
    QxRefPtr<QxGraphicsTexture> texture;
    QxRefPtr<QxGraphicsTexture> image;
    {
        QxScopedLock lock(getMutex());
        tileNode = mTileNode;
        texture = mTexture;
        image = std::move(mImage);
    }
    // Another load of the texture owns it now, or this request was handed back twice.
    if (!texture || texture->getLoadJob() != this)
        return;
    // Clearing the job also makes the test above stop a second hand-over of this request.
    texture->setLoadJob(nullptr);
    texture->setLoading(false);
    const bool loaded = image && texture->takeImage(*image);
    if (!loaded)
        texture->setLoadFailed(true);

    // A failed load also goes through the matrix step below, with a width of 0.
    QxTerrainLayer* layer = mLayer.get();
    // The first decoded image gives the layer the size its diffuse matrix needs.
    layer->computeDiffuseMatrix(loaded ? texture->getLevelWidth(0) : 0);
    QxArchiveManager* archiveManager = layer->getArchiveManager();
    QxArchiveManagerHost* host = archiveManager ? archiveManager->getHost() : nullptr;
    if (loaded && tileNode) {
        // The tile context is optional; the technique is set up with or without it.
        if (QxTerrainTileContext* tile = layer->getTileContext(*tileNode))
            tile->setTexture(texture.get());
        QxRenderingTechniqueLibrary* techniques = host ? host->getTechniqueLibrary() : nullptr;
        // All batches of the tile share this instance, so the texture and the matrix have to be
        // set only once.
        QxRefPtr<QxRenderingTechniqueInstance> instance(
            techniques ? techniques->createInstance("sceneTexturedWithTransformWithLight") : nullptr);
        if (instance && instance->getNbPasses() > 0) {
            QxStateSet* pass = instance->getPassStateSet(0);
            QxShaderParameters* parameters = pass->getShaderParameters();
            if (parameters && parameters->getSamplerCount() > 0)
                parameters->editSampler(0)->setTexture(texture.get());
            // With culling off, faces are drawn from both sides.
            pass->editCullState()->setEnabled(false);
            // The visitor collects the drawables below the tile node, so the technique is not
            // limited to direct children.
            QxCollectVisitor collect;
            tileNode->accept(collect);
            for (const QxRefPtr<QxVisual>& visual : collect.getVisuals())
                if (QxModel* model = visual->getModel())
                    for (const QxRefPtr<QxRenderBatch>& batch : model->getRenderBatches())
                        if (batch)
                            batch->setTechnique(instance.get());
            // The member is shared with cancel(), so it is written under the mutex.
            QxScopedLock lock(getMutex());
            mInstance = instance;
        }
    }
    if (loaded && host)
        host->requestRedraw(false);

    QxRefPtr<QxRenderingTechniqueInstance> instance;
    {
        // Read back from the member, since cancel() may have emptied it in the meantime; the
        // matrix is then skipped.
        QxScopedLock lock(getMutex());
        instance = mInstance;
    }
    // Until the layer has computed its matrix, the instance keeps the value it was created with.
    if (instance && layer->isDiffuseMatrixComputed()) {
        QxShaderParameters* parameters = instance->getPassStateSet(0)->getShaderParameters();
        const int index = parameters ? parameters->getValueIndex("uDiffuseMatrix") : -1;
        if (QxShaderValue* value = index >= 0 ? parameters->editValue(index) : nullptr)
            value->setFloats(layer->getDiffuseMatrix(), 16);
    }
}

void QxTerrainImageRequest::cancel(bool remove)
{
    QxArchiveEntryRequest::cancel(remove);
    QxRefPtr<QxSpatial> tileNode;
    QxRefPtr<QxGraphicsTexture> texture;
    QxRefPtr<QxGraphicsTexture> image;
    QxRefPtr<QxRenderingTechniqueInstance> instance;
    {
        // The references move into locals declared outside this block, so whatever they release is
        // destroyed after the mutex is free.
        QxScopedLock lock(getMutex());
        tileNode = std::move(mTileNode);
        texture = std::move(mTexture);
        image = std::move(mImage);
        instance = std::move(mInstance);
    }
    // Only the request named as the texture's job ends the loading state, so a load that has taken
    // over is not disturbed.
    if (texture && texture->getLoadJob() == this) {
        texture->setLoadJob(nullptr);
        texture->setLoading(false);
    }
}
