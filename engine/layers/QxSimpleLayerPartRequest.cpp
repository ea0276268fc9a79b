/*
 * Works in two stages that meet in mContent. The load stage reads the part, checks that it is a
 * scene, stores it under the request's mutex and hands the request to the archive manager. The
 * completion stage prepares the drawables directly below the subtree's root and hangs the subtree
 * under the tile node. A cancel can arrive at any point, so both stages test for it and work on
 * references of their own. The completed flag tells a later cancel whether the layer has to be
 * shown the drawables once more to forget them.
 */
#include "layers/QxSimpleLayerPartRequest.h"

#include "archivemanager/QxArchiveManager.h"
#include "archivemanager/QxArchiveManagerHost.h"
#include "bounds/QxBoundingBox.h"
#include "camera/QxCamera2.h"
#include "classes/QxClassType.h"
#include "layerdata/QxRealArchive.h"
#include "layerdata/QxSpatialLayout.h"
#include "layerdata/QxSpatialReferenceContext.h"
#include "layers/QxLayerContext.h"
#include "layers/QxSimpleLayer.h"
#include "objects/QxVisual.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "textures/QxTextureDescriptor.h"
#include "threads/QxScopedLock.h"

namespace {

// Drawn until the library texture arrives: a neutral grey, rows of the colour matrix.
constexpr float mscNeutralColorMatrix[16] = {0.4f, 0.3f, 0.3f, 0.0f, 0.3f, 0.4f, 0.3f, 0.0f,
                                             0.3f, 0.3f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

} // namespace

QxSimpleLayerPartRequest::QxSimpleLayerPartRequest(QxSimpleLayer* layer, QxSpatial* tileNode, int partId)
    : QxSimpleLayerPartRequest(layer, tileNode, partId, eSimplePart, "simple_")
{}

// The name is built once and kept, because getTypeName() returns a pointer into it; a layer called
// "roads" gives "simple_roads" through the public constructor. The layer must not be null, since
// its name is read here.
QxSimpleLayerPartRequest::QxSimpleLayerPartRequest(QxSimpleLayer* layer, QxSpatial* tileNode, int partId, int kind,
                                                   const std::string& name)
    : mLayer(layer), mTileNode(tileNode), mPartId(partId), mKind(kind), mName(name + layer->getName())
{}

QxSimpleLayerPartRequest::~QxSimpleLayerPartRequest() = default;

QxRefPtr<QxSpatial> QxSimpleLayerPartRequest::getContent() const
{
    // The counted reference is taken under the mutex, so the subtree stays alive for the caller
    // even if cancel() empties the member right afterwards.
    QxScopedLock lock(getMutex());
    return mContent;
}

QxRefPtr<QxSpatial> QxSimpleLayerPartRequest::getTileNode() const
{
    QxScopedLock lock(getMutex());
    return mTileNode;
}

void QxSimpleLayerPartRequest::updatePriority(QxCamera2* camera)
{
    QxSimpleLayer* layer = mLayer.get();
    if (isCancelled() || !layer || !layer->isVisible() || !camera) {
        mPriority.store(0.0f);
        return;
    }
    // Without a layout the priority stored last stays in force.
    if (const QxSpatialLayout* layout = layer->getSpatialLayout())
        mPriority.store(layout->computeTilePriority(mPartId, *camera));
}

void QxSimpleLayerPartRequest::run()
{
    QxSimpleLayer* layer = mLayer.get();
    // A cancelled request or a negative part id skips the reading but still reaches the hand-over
    // at the end.
    if (!isCancelled() && mPartId >= 0) {
        std::string failure;
        QxRealArchive* archive = layer->getArchive();
        // A null part with no failure text counts as an empty part: nothing is reported and
        // mContent stays null, which complete() answers with the layout's bound.
        QxRefPtr<QxObject> part = archive->loadPart(static_cast<unsigned>(mPartId), &failure);
        // An object of another type is turned into a failure here, and the same type test below
        // keeps it from being cast and stored.
        if (part && !part->getType()->isKindOf("QxSpatial"))
            failure = "it holds no scene";
        if (!failure.empty() && !isCancelled())
            archive->reportPartFailure(static_cast<unsigned>(mPartId), failure);
        if (part && part->getType()->isKindOf("QxSpatial")) {
            QxRefPtr<QxSpatial> content(static_cast<QxSpatial*>(part.get()));
            // The content is new and seen by no other thread yet; the layer's values are shared, counted.
            layer->applyLayerShaderValues(content.get());
            // cancel() empties the members under this same mutex, after the base class has handled
            // the cancel. Testing again inside the lock means that the content is either not
            // stored, or stored early enough for cancel() to take it out.
            QxScopedLock lock(getMutex());
            if (!isCancelled())
                mContent = content;
        }
    }
    // Reached on every path, including failure and cancel, so complete() has to cope with content
    // that is null.
    if (QxArchiveManager* archiveManager = layer->getArchiveManager())
        archiveManager->addLoadedObject(QxRefPtr<QxLoadRequest>(this));
}

void QxSimpleLayerPartRequest::complete()
{
    if (isCancelled())
        return;
    QxSimpleLayer* layer = mLayer.get();
    QxRefPtr<QxSpatial> content;
    QxRefPtr<QxSpatial> tileNode;
    {
        // Local references are taken once, so a cancel() on another thread cannot pull the subtree
        // or the tile node away during the work below.
        QxScopedLock lock(getMutex());
        content = mContent;
        tileNode = mTileNode;
    }
    QxArchiveManager* archiveManager = layer->getArchiveManager();
    QxSpatialTagMap* tagMap = archiveManager ? archiveManager->getOwner() : nullptr;

    if (!content) {
        const QxSpatialLayout* layout = layer->getSpatialLayout();
        if (layout && tileNode) {
            // This bound comes from the layout and not from any geometry, so its dirty flag is
            // cleared after it is set, while the remaining bound flags are raised to have the
            // change taken up.
            tileNode->setLocalBound(layout->computeTileBound(mPartId));
            tileNode->setLocalBoundDirty(false, true);
            tileNode->setBoundDirty(true, true);
            tileNode->setUpdateBoundDirty(true);
        }
        return;
    }

    QxArchiveManagerHost* host = archiveManager ? archiveManager->getHost() : nullptr;
    QxRenderingTechniqueLibrary* techniques = host ? host->getTechniqueLibrary() : nullptr;
    const QxSpatialTag referenceTag = tagMap ? tagMap->getOrCreateTag("spatialReference") : QxSpatialTag();
    const bool textured = layer->getLibrary() != nullptr;
    // Counts the render batches of the drawables already passed, so each drawable's reference
    // context holds the index of its first batch. Drawables with 2, 1 and 3 batches get 0, 2 and
    // 3; one without a model adds nothing.
    uint32_t index = 0;
    if (QxNode* group = content->asNode()) {
        for (const QxRefPtr<QxSpatial>& child : group->getChildren()) {
            if (isCancelled())
                break;
            QxVisual* visual = child ? child->asVisual() : nullptr;
            if (!visual)
                continue;
            visual->setTag(layer->getLayerTag(), true);
            visual->setTag(layer->getLayerNameTag(), true);
            visual->setWorldTransformDirty(true, true);
            visual->setBoundDirty(true, true);
            visual->setContext(layer->getLayerTag(), new QxLayerContext(layer));
            visual->setContext(referenceTag, new QxSpatialReferenceContext(layer->getLayerNameTag().getValue(),
                                                                           static_cast<uint32_t>(mPartId), index));
            QxModel* model = visual->getModel();
            if (!model)
                continue;
            index += static_cast<uint32_t>(model->getRenderBatches().size());
            // Without a texture library the batches keep the technique they were loaded with.
            if (!textured)
                continue;
            for (const QxRefPtr<QxRenderBatch>& batch : model->getRenderBatches()) {
                if (!batch)
                    continue;
                // Each batch gets an instance of its own, so the values set on it below do not
                // reach other batches.
                QxRefPtr<QxRenderingTechniqueInstance> instance(
                    techniques ? techniques->createInstance("sceneColoredWithTransform") : nullptr);
                if (instance && instance->getNbPasses() > 0) {
                    batch->setTechnique(instance.get());
                    QxShaderParameters* parameters = instance->getPassStateSet(0)->getShaderParameters();
                    // An index of -1 means that the pass has no such value, and the matrix is then
                    // left out.
                    const int matrix = parameters ? parameters->getValueIndex("uCMatrix") : -1;
                    if (QxShaderValue* value = matrix >= 0 ? parameters->editValue(matrix) : nullptr)
                        value->setFloats(mscNeutralColorMatrix, 16);
                    // run() bound the layer's values before this technique was in place, so they
                    // are applied again to the batch.
                    layer->applyLayerShaderValues(*batch, false);
                }
                for (const auto& [samplerName, descriptor] : batch->getTextureDescriptors())
                    if (descriptor && descriptor->getSaveMode() == QxTextureDescriptor::eSaveLibrary)
                        layer->ensureTileTexture(visual, static_cast<uint32_t>(descriptor->getLibraryIndex()));
            }
        }
    }

    // The content carries the layer's name tag so that the layer hears of it when its tile is released.
    content->setTag(layer->getLayerNameTag(), true);
    content->setWorldTransformDirty(true, true);
    content->setBoundDirty(true, true);
    if (QxNode* tile = tileNode ? tileNode->asNode() : nullptr) {
        // The local reference keeps the subtree alive between leaving an old parent and joining
        // the tile.
        content->detachFromParent();
        tile->addChild(content.get());
    }
    mCompleted.store(true);
}

void QxSimpleLayerPartRequest::cancel(bool remove)
{
    QxLoadRequest::cancel(remove);
    // Released outside the lock: the last reference to a subtree may go here.
    QxRefPtr<QxSpatial> content;
    QxRefPtr<QxSpatial> tileNode;
    {
        QxScopedLock lock(getMutex());
        // Moving leaves the members empty, so a second cancel finds no content and does not show
        // the layer the drawables again.
        content = std::move(mContent);
        tileNode = std::move(mTileNode);
    }
    // Cancelled after completing: the tile group it completed into was dropped before it was put in place (its
    // tile was released first), so no unloader will ever show the layer these drawables. The layer forgets
    // them here, or its texture entries would keep them, and their textures, for as long as it lives.
    if (content && mCompleted.load())
        mLayer->visitSpatial(*content);
}
