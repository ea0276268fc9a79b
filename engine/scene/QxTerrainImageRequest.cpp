/*
 * Loads one terrain tile's image from the layer's archive and puts it on the tile's texture and
 * visuals. run reads the bytes and passes the request to the archive manager; complete then fills
 * the texture, gives the tile's batches a textured technique and sets the diffuse matrix. cancel
 * may come in between, so the fields they share are taken or replaced under the mutex, and the
 * stages check for cancellation.
 */
#include "scene/QxTerrainImageRequest.h"

#include "Renderer/QxCollectVisitor.h"
#include "Renderer/QxCullState.h"
#include "Renderer/QxGraphicsTexture.h"
#include "Renderer/QxModel.h"
#include "Renderer/QxRenderBatch.h"
#include "Renderer/QxRenderingTechniqueInstance.h"
#include "Renderer/QxRenderingTechniqueLibrary.h"
#include "Renderer/QxShaderParameters.h"
#include "Renderer/QxShaderValue.h"
#include "Renderer/QxStateSet.h"
#include "Renderer/QxTextureSampler.h"
#include "archive/QxArchiveManager.h"
#include "archive/QxArchiveManagerHost.h"
#include "archive/QxByteArray.h"
#include "archive/QxClassType.h"
#include "camera/QxCamera2.h"
#include "foundation/QxDataBuffer.h"
#include "foundation/QxScopedLock.h"
#include "objects/QxVisual.h"
#include "scene/QxRealArchive.h"
#include "scene/QxSpatialLayout.h"
#include "scene/QxTerrainLayer.h"
#include "scene/QxTerrainTileContext.h"

// The layer must not be null, as its name is read here. A layer named "roads" gives
// "terrain_roads_tex" for each of its tiles, since the tile id is not part of the name.
QxTerrainImageRequest::QxTerrainImageRequest(QxTerrainLayer* layer, QxSpatial* tileNode, int tileId,
                                             QxGraphicsTexture* texture)
    : mLayer(layer), mTileNode(tileNode), mTexture(texture), mTileId(tileId),
      mName("terrain_" + layer->getName() + "_tex")
{}

QxTerrainImageRequest::~QxTerrainImageRequest() = default;

void QxTerrainImageRequest::updatePriority(QxCamera2* camera)
{
    if (isCancelled() || !mLayer->isVisible() || !camera) {
        mPriority.store(0.0f);
        return;
    }
    // Halves the layout's priority, so 0.8 is stored as 0.4. Without a layout the previous
    // priority stays.
    if (const QxSpatialLayout* layout = mLayer->getSpatialLayout())
        mPriority.store(0.5f * layout->computeTilePriority(mTileId, *camera));
}

void QxTerrainImageRequest::run()
{
    QxRealArchive* carto = mLayer->getCartoArchive();
    if (!isCancelled() && carto && mTileId >= 0) {
        std::string failure;
        QxRefPtr<QxObject> part = carto->loadPart(static_cast<unsigned>(mTileId), &failure);
        // A part of another type counts as a failure too, and is reported below like a failed
        // load.
        if (part && !part->getType()->isKindOf("QxByteArray"))
            failure = "it holds no image";
        if (!failure.empty() && !isCancelled())
            carto->reportPartFailure(static_cast<unsigned>(mTileId), failure);
        if (part && part->getType()->isKindOf("QxByteArray")) {
            const auto* array = static_cast<const QxByteArray*>(part.get());
            if (array->getData() && array->getSize() > 0) {
                QxRefPtr<QxDataBuffer> bytes(new QxDataBuffer());
                // The buffer is filled before the lock is taken, so the lock covers no more than
                // the check and the assignment.
                bytes->copyData(array->getData(), static_cast<unsigned>(array->getSize()));
                QxScopedLock lock(getMutex());
                // Checked again under the lock: cancel marks the request before it empties the
                // fields, so bytes arriving after that are dropped here instead of being kept.
                if (!isCancelled())
                    mBytes = bytes;
            }
        }
    }
    // Reached after a failed, empty or skipped load as well, so the request is still handed on
    // without bytes.
    if (QxArchiveManager* archiveManager = mLayer->getArchiveManager())
        archiveManager->addLoadedObject(QxRefPtr<QxLoadRequest>(this));
}

void QxTerrainImageRequest::complete()
{
    if (isCancelled())
        return;
    QxRefPtr<QxSpatial> tileNode;
    QxRefPtr<QxGraphicsTexture> texture;
    QxRefPtr<QxDataBuffer> bytes;
    {
        // The local references keep the objects alive through the rest of the method even if
        // cancel empties the fields meanwhile.
        QxScopedLock lock(getMutex());
        tileNode = mTileNode;
        texture = mTexture;
        bytes = mBytes;
    }
    if (!texture)
        return;
    // Done even when no bytes came, so the texture does not keep pointing at a finished request. A
    // job set by another request is left alone.
    if (texture->getLoadJob() == this)
        texture->setLoadJob(nullptr);
    QxTerrainLayer* layer = mLayer.get();
    QxArchiveManager* archiveManager = layer->getArchiveManager();
    if (bytes && tileNode) {
        texture->setData(bytes);
        if (QxTerrainTileContext* tile = layer->getTileContext(*tileNode))
            tile->setTexture(texture.get());
        QxArchiveManagerHost* host = archiveManager ? archiveManager->getHost() : nullptr;
        QxRenderingTechniqueLibrary* techniques = host ? host->getTechniqueLibrary() : nullptr;
        // Without a host or technique library this is null: the tile still gets its texture, but
        // its batches keep their technique.
        QxRefPtr<QxRenderingTechniqueInstance> instance(
            techniques ? techniques->createInstance("sceneTexturedWithTransformWithLight") : nullptr);
        if (instance && instance->getNbPasses() > 0) {
            QxStateSet* pass = instance->getPassStateSet(0);
            QxShaderParameters* parameters = pass->getShaderParameters();
            if (parameters && parameters->getSamplerCount() > 0)
                parameters->editSampler(0)->setTexture(texture.get());
            pass->editCullState()->setEnabled(false);
            QxCollectVisitor collect;
            tileNode->accept(collect);
            // The batches under the tile share this one instance, so the matrix set on it below
            // reaches them all.
            for (const QxRefPtr<QxVisual>& visual : collect.getVisuals())
                if (QxModel* model = visual->getModel())
                    for (const QxRefPtr<QxRenderBatch>& batch : model->getRenderBatches())
                        if (batch)
                            batch->setTechnique(instance.get());
            QxScopedLock lock(getMutex());
            mInstance = instance;
        }
        if (host)
            host->requestRedraw(false);
    }

    // The image's size is only known once it is decoded; until then only the plain matrix can be made.
    layer->computeDiffuseMatrix(0);
    QxRefPtr<QxRenderingTechniqueInstance> instance;
    {
        QxScopedLock lock(getMutex());
        instance = mInstance;
    }
    // An instance is stored only if it has a pass, so pass 0 can be used without another check.
    if (instance && layer->isDiffuseMatrixComputed()) {
        QxShaderParameters* parameters = instance->getPassStateSet(0)->getShaderParameters();
        const int index = parameters ? parameters->getValueIndex("uDiffuseMatrix") : -1;
        if (QxShaderValue* value = index >= 0 ? parameters->editValue(index) : nullptr)
            value->setFloats(layer->getDiffuseMatrix(), 16);
    }
}

void QxTerrainImageRequest::cancel(bool remove)
{
    // Must come first, so that run and complete see the cancellation before the fields are
    // emptied.
    QxLoadRequest::cancel(remove);
    QxRefPtr<QxSpatial> tileNode;
    QxRefPtr<QxGraphicsTexture> texture;
    QxRefPtr<QxDataBuffer> bytes;
    QxRefPtr<QxRenderingTechniqueInstance> instance;
    {
        QxScopedLock lock(getMutex());
        // Moved into locals so that the last references are released after the lock, not while it
        // is held.
        tileNode = std::move(mTileNode);
        texture = std::move(mTexture);
        bytes = std::move(mBytes);
        instance = std::move(mInstance);
    }
    if (texture && texture->getLoadJob() == this)
        texture->setLoadJob(nullptr);
}
