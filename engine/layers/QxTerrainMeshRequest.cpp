/*
 * Brings one tile's mesh into the live scene in two steps. run() leaves the mesh it read in
 * mContent and hands the request to the archive manager. complete() then starts the image load,
 * dresses the mesh with a borrowed image if it can, and tags and attaches it. Since cancel() can
 * come at any point, the node and the mesh are shared under the mutex, and complete() works on
 * references of its own.
 */
#include "layers/QxTerrainMeshRequest.h"

#include "archivemanager/QxArchiveManager.h"
#include "archivemanager/QxArchiveManagerHost.h"
#include "camera/QxCamera2.h"
#include "classes/QxClassType.h"
#include "layerdata/QxRealArchive.h"
#include "layerdata/QxSpatialLayout.h"
#include "layers/QxTerrainImageRequest.h"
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
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureSampler.h"
#include "threads/QxScopedLock.h"

QxTerrainMeshRequest::QxTerrainMeshRequest(QxTerrainLayer* layer, QxSpatial* tileNode, int tileId)
    : mLayer(layer), mTileNode(tileNode), mTileId(tileId), mName("terrain_" + layer->getName() + "_dem")
{}

QxTerrainMeshRequest::~QxTerrainMeshRequest() = default;

void QxTerrainMeshRequest::updatePriority(QxCamera2* camera)
{
    if (isCancelled() || !mLayer->isVisible() || !camera) {
        mPriority.store(0.0f);
        return;
    }
    // Without a spatial layout the priority set before stays in force.
    if (const QxSpatialLayout* layout = mLayer->getSpatialLayout())
        mPriority.store(layout->computeTilePriority(mTileId, *camera));
}

void QxTerrainMeshRequest::run()
{
    QxRealArchive* dem = mLayer->getDemArchive();
    if (!isCancelled() && dem && mTileId >= 0) {
        std::string failure;
        QxRefPtr<QxObject> part = dem->loadPart(static_cast<unsigned>(mTileId), &failure);
        // A part that was read well but is of another kind is reported like a failed read.
        if (part && !part->getType()->isKindOf("QxSwitch"))
            failure = "it holds no terrain tile";
        if (!failure.empty() && !isCancelled())
            dem->reportPartFailure(static_cast<unsigned>(mTileId), failure);
        if (part && part->getType()->isKindOf("QxSwitch")) {
            // cancel() calls the base class first and only then takes this mutex to empty the
            // fields. So either the test below sees the cancellation, or cancel() finds the mesh
            // here and drops it.
            QxScopedLock lock(getMutex());
            if (!isCancelled())
                mContent = static_cast<QxSpatial*>(part.get());
        }
    }
    // Handed over even when nothing was read or the request was cancelled; complete() returns
    // early in those cases.
    if (QxArchiveManager* archiveManager = mLayer->getArchiveManager())
        archiveManager->addLoadedObject(QxRefPtr<QxLoadRequest>(this));
}

void QxTerrainMeshRequest::complete()
{
    if (isCancelled())
        return;
    QxRefPtr<QxSpatial> tileNode;
    QxRefPtr<QxSpatial> content;
    {
        // Copies the references so that both objects stay alive below, even if cancel() empties
        // the members meanwhile.
        QxScopedLock lock(getMutex());
        tileNode = mTileNode;
        content = mContent;
    }
    QxTerrainLayer* layer = mLayer.get();
    QxTerrainTileContext* tile = tileNode ? layer->getTileContext(*tileNode) : nullptr;
    QxArchiveManager* archiveManager = layer->getArchiveManager();
    // A tile without a mesh gets no tile id and no image request either.
    if (!tile || !content || !archiveManager)
        return;
    tile->setTileId(mTileId);

    // The texture starts without pixels. Its name carries the layer and the tile id, which is what
    // a later reload has to go by; for layer Relief and tile 42 it ends in Relief/42.
    QxRefPtr<QxGraphicsTexture> image(
        new QxTexture2D(QxGraphicsTexture::eFormatEncoded,
                        "terrainTextureArchive://" + layer->getName() + "/" + std::to_string(mTileId)));
    QxRefPtr<QxTerrainImageRequest> imageRequest(
        new QxTerrainImageRequest(layer, tileNode.get(), mTileId, image.get()));
    // The texture learns of its job before the request is queued, because a load thread may take
    // it from the queue at once.
    image->setLoadJob(imageRequest.get());
    archiveManager->addToLoadQueue(QxRefPtr<QxLoadRequest>(imageRequest.get()));

    float borrowMatrix[16];
    QxGraphicsTexture* borrowed = QxTerrainLayer::findBorrowedImage(*tile, borrowMatrix);

    QxSpatialTagMap* tagMap = archiveManager->getOwner();
    const QxSpatialTag layoutTag = tagMap ? tagMap->findTag("spatialLayout") : QxSpatialTag();
    QxRefPtr<QxSpatialContext> layoutContext = layoutTag.isValid() ? tileNode->getContext(layoutTag) : nullptr;
    tileNode->setTag(layer->getLayerNameTag(), true);
    tileNode->setTag(layer->getSemanticTag(), true);

    QxArchiveManagerHost* host = archiveManager->getHost();
    QxRenderingTechniqueLibrary* techniques = host ? host->getTechniqueLibrary() : nullptr;
    QxRefPtr<QxRenderingTechniqueInstance> instance;
    QxCollectVisitor collect;
    content->accept(collect);
    for (const QxRefPtr<QxVisual>& visual : collect.getVisuals()) {
        QxModel* model = visual->getModel();
        if (!model)
            continue;
        // When this fails, the batches keep the technique they were loaded with until the tile's
        // own image arrives.
        if (borrowed && layer->isDiffuseMatrixComputed() && techniques) {
            // One instance is made at the first visual that needs it and then shared by the
            // batches of the tile.
            if (!instance) {
                instance = techniques->createInstance("sceneTexturedWithTransformWithLight");
                if (instance && instance->getNbPasses() > 0) {
                    QxStateSet* pass = instance->getPassStateSet(0);
                    if (QxShaderParameters* parameters = pass->getShaderParameters()) {
                        if (parameters->getSamplerCount() > 0)
                            parameters->editSampler(0)->setTexture(borrowed);
                        const int index = parameters->getValueIndex("uDiffuseMatrix");
                        if (QxShaderValue* value = index >= 0 ? parameters->editValue(index) : nullptr) {
                            float matrix[16];
                            // The quarter is chosen first and the border left out last, because
                            // the border belongs to the ancestor's whole image and not to the
                            // quarter.
                            QxTerrainLayer::multiply(borrowMatrix, layer->getDiffuseMatrix(), matrix);
                            value->setFloats(matrix, 16);
                        }
                    }
                    // The instance made later for the tile's own image has culling off too, so the
                    // same faces show before and after the change.
                    pass->editCullState()->setEnabled(false);
                }
            }
            if (instance)
                for (const QxRefPtr<QxRenderBatch>& batch : model->getRenderBatches())
                    if (batch)
                        batch->setTechnique(instance.get());
        }
        if (layoutContext)
            visual->setContext(layoutTag, layoutContext.get());
        visual->setTag(layer->getLayerNameTag(), true);
        visual->setTag(layer->getSemanticTag(), true);
    }

    // The mesh carries the layer's name tag so that the layer hears of it when its tile is released.
    content->setTag(layer->getLayerNameTag(), true);
    // Leaves any parent it already has, so that the mesh does not hang under two nodes.
    content->detachFromParent();
    // Attached last, so the mesh enters the scene with its technique, contexts and tags in place.
    if (QxNode* group = tileNode->asNode())
        group->addChild(content.get());
}

void QxTerrainMeshRequest::cancel(bool remove)
{
    QxLoadRequest::cancel(remove);
    // Declared outside the locked block, so the references are released after the mutex is free
    // and no destructor runs while it is held.
    QxRefPtr<QxSpatial> tileNode;
    QxRefPtr<QxSpatial> content;
    {
        QxScopedLock lock(getMutex());
        tileNode = std::move(mTileNode);
        content = std::move(mContent);
    }
}
