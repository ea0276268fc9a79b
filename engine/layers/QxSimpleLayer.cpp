/*
 * Turns a layer description into a layer whose tiles come from one archive and whose textures may
 * come from a second. The loader reads the settings and opens the archives, the constructor hands
 * the factors and tags to the archive's spatial layout, and editNode builds the node with the
 * paged root below it. Tile content then arrives through the requests made by createLoadRequest.
 * Drawables and library textures meet in mTextureEntries, which ensureTileTexture fills and
 * releaseTileTextures clears of users, both under the texture mutex.
 */
#include "layers/QxSimpleLayer.h"

#include "application/loading/QxLayerDescription.h"
#include "archivemanager/QxArchiveManager.h"
#include "archivemanager/QxArchiveManagerHost.h"
#include "foundation/QxStringToolbox.h"
#include "layerdata/QxRealArchive.h"
#include "layerdata/QxSpatialLayout.h"
#include "layers/QxLayerContext.h"
#include "layers/QxLayerVisitor.h"
#include "layers/QxSimpleLayerPartRequest.h"
#include "objects/QxVisual.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderstates/QxAlphaState.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxNode.h"
#include "scene/QxNodeVisitor.h"
#include "scene/QxSpatialTagMap.h"
#include "shadervalues/QxShaderParameters.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureDescriptor.h"
#include "textures/QxTextureSampler.h"
#include "threads/QxScopedLock.h"
#include "tiles/QxPagedLOD.h"
#include "xml/QxXmlNode.h"

#include <cmath>
#include <limits>

namespace {

// Lets the layer forget every node of a released subtree.
class QxTextureReleaseVisitor : public QxNodeVisitor
{
public:
    explicit QxTextureReleaseVisitor(QxSimpleLayer& layer)
        : QxNodeVisitor(eTraverseAllChildren, eDepthFirst), mLayer(layer)
    {}

    using QxNodeVisitor::apply;
    // The node is released first, then traverse carries the walk on to its children; without that
    // call the subtree below would keep its entries.
    void apply(QxNode& node) override
    {
        mLayer.releaseTileTextures(&node);
        traverse(node);
    }
    void apply(QxSpatial& spatial) override { mLayer.releaseTileTextures(&spatial); }

private:
    QxSimpleLayer& mLayer;
};

} // namespace

QxSimpleLayer::QxSimpleLayer(const std::string& name, const std::string& semanticTag,
                             QxArchiveManager* archiveManager, QxSpatialTagMap& tagMap, QxRealArchive* archive,
                             QxRealArchive* library, int distanceMode, bool noUnload, float lodFactor,
                             float loadFactor)
    : QxLayer(name, semanticTag, tagMap, noUnload, archiveManager), mArchive(archive), mLibrary(library),
      mDistanceMode(distanceMode), mQxLayerTag(tagMap.getOrCreateTag("qxlayer"))
{
    // During construction this virtual call runs this class's version even when a derived layer is
    // being built. It relies on mArchive, which the initializer list has already set.
    if (QxSpatialLayout* layout = editSpatialLayout()) {
        layout->setLODFactor(lodFactor);
        layout->setLoadFactor(loadFactor);
        layout->initTags(tagMap);
    }
}

QxSimpleLayer::~QxSimpleLayer() = default;

QxRefPtr<QxLoadRequest> QxSimpleLayer::createLoadRequest(QxSpatial* tileNode, int partId)
{
    return new QxSimpleLayerPartRequest(this, tileNode, partId);
}

QxSpatialContext* QxSimpleLayer::createLayerContext(QxSpatialContext*, int)
{
    return new QxLayerContext(this);
}

void QxSimpleLayer::visitSpatial(QxSpatial& spatial)
{
    QxTextureReleaseVisitor release(*this);
    spatial.accept(release);
}

QxNode* QxSimpleLayer::editNode()
{
    // An existing node is returned as it is, so contexts and the paged root aren't added a second
    // time.
    if (mNode)
        return mNode.get();
    QxNode* node = QxLayer::editNode();
    QxSpatialLayout* layout = editSpatialLayout();
    if (!layout)
        return nullptr;
    node->setName(getType()->mName + "::" + getName());
    // One context object serves both tags. QxLayerTagVisitor finds the layer under "layerRoot"
    // here and decides whether to enter the node.
    QxRefPtr<QxLayerContext> nodeContext(new QxLayerContext(this));
    node->setContext(getLayerNameTag(), nodeContext.get());
    node->setContext(getLayerRootTag(), nodeContext.get());

    // Without an archive manager the node is still returned, but has no tile root from here.
    if (QxArchiveManager* archiveManager = getArchiveManager()) {
        QxRefPtr<QxPagedLOD> root = layout->createRoot(*archiveManager);
        QxRefPtr<QxLayerContext> rootContext(new QxLayerContext(this));
        root->setContext(getLayerNameTag(), rootContext.get());
        // Tile lookups such as QxLayerTagVisitor's read the layer under this tag, not under
        // "layerRoot".
        root->setContext(getLayerTag(), rootContext.get());
        root->setDistanceMode(mDistanceMode);
        root->setNoUnload(getNoUnload());
        node->addChild(root.get());
    }
    // The bounds are marked dirty after the root is attached, because the new child changes the
    // node's extent.
    node->setWorldBoundDirty(true, true);
    node->setUpdateBoundDirty(true);
    return node;
}

QxSpatialLayout* QxSimpleLayer::editSpatialLayout()
{
    QxDataLayout* layout = mArchive ? mArchive->getLayout() : nullptr;
    return layout ? layout->asSpatialLayout() : nullptr;
}

const QxSpatialLayout* QxSimpleLayer::getSpatialLayout() const
{
    const QxDataLayout* layout = mArchive ? mArchive->getLayout() : nullptr;
    return layout ? layout->asSpatialLayout() : nullptr;
}

// The factor is passed on as given, without the square root the loader takes: a described value of
// 2.25 corresponds to 1.5 here.
void QxSimpleLayer::setLODFactor(float factor)
{
    if (QxSpatialLayout* layout = editSpatialLayout())
        layout->setLODFactor(factor);
}

void QxSimpleLayer::setLoadFactor(float factor)
{
    if (QxSpatialLayout* layout = editSpatialLayout())
        layout->setLoadFactor(factor);
}

// Test the result with std::isnan: NaN compares unequal even to itself.
float QxSimpleLayer::getLODFactor() const
{
    const QxSpatialLayout* layout = getSpatialLayout();
    return layout ? layout->getLODFactor() : std::numeric_limits<float>::quiet_NaN();
}

float QxSimpleLayer::getLoadFactor() const
{
    const QxSpatialLayout* layout = getSpatialLayout();
    return layout ? layout->getLoadFactor() : std::numeric_limits<float>::quiet_NaN();
}

void QxSimpleLayer::accept(QxLayerVisitor& visitor)
{
    visitor.visitLayer(*this);
}

// The archives are told as well, since they are told about the manager's end separately from the
// layer.
void QxSimpleLayer::detachArchiveManager()
{
    QxLayer::detachArchiveManager();
    if (mArchive)
        mArchive->detachArchiveManager();
    if (mLibrary)
        mLibrary->detachArchiveManager();
}

void QxSimpleLayer::applyLayerShaderValues(QxSpatial* spatial)
{
    if (spatial)
        QxLayer::applyLayerShaderValues(spatial);
}

void QxSimpleLayer::ensureTileTexture(QxSpatial* spatial, uint32_t id)
{
    if (!spatial)
        return;
    QxScopedLock lock(&mTextureMutex);
    // The first use of an id creates its entry; later drawables with that id share the entry and
    // its texture.
    TextureEntry& entry = mTextureEntries[id];
    entry.mId = id;
    // The set holds a counted reference, so the spatial stays alive until releaseTileTextures
    // removes it.
    entry.mSpatials.insert(QxRefPtr<QxSpatial>(spatial));
    if (!entry.mTexture)
        entry.mTexture = new QxTexture2D(QxGraphicsTexture::eFormatEncoded,
                                         "textureArchive://" + getName() + "/" + std::to_string(id));
    // Called with the lock still held, as bindTileTexture requires.
    bindTileTexture(spatial, entry);
}

void QxSimpleLayer::bindTileTexture(QxSpatial* spatial, TextureEntry& entry)
{
    QxVisual* visual = spatial ? spatial->asVisual() : nullptr;
    QxModel* model = visual ? visual->getModel() : nullptr;
    QxArchiveManager* archiveManager = getArchiveManager();
    QxArchiveManagerHost* host = archiveManager ? archiveManager->getHost() : nullptr;
    QxRenderingTechniqueLibrary* techniques = host ? host->getTechniqueLibrary() : nullptr;
    // Returning here leaves the batches as they were; a spatial recorded by ensureTileTexture
    // stays in the entry all the same.
    if (!model || !entry.mTexture || !techniques)
        return;
    for (const QxRefPtr<QxRenderBatch>& batch : model->getRenderBatches()) {
        if (!batch)
            continue;
        for (const auto& [samplerName, descriptor] : batch->getTextureDescriptors()) {
            // The cast makes the comparison unsigned: an index of -1 becomes 4294967295 and can't
            // match a small entry number.
            if (!descriptor || descriptor->getSaveMode() != QxTextureDescriptor::eSaveLibrary ||
                uint32_t(descriptor->getLibraryIndex()) != entry.mId)
                continue;
            // Every matching descriptor gets its own instance, so sampler settings of one batch
            // don't spill into another. If two descriptors of a batch match, the later instance
            // replaces the earlier.
            QxRefPtr<QxRenderingTechniqueInstance> instance(
                techniques->createInstance("sceneTexturedWithTransformWithLight"));
            if (!instance || instance->getNbPasses() == 0)
                continue;
            QxStateSet* pass = instance->getPassStateSet(0);
            QxShaderParameters* parameters = pass->getShaderParameters();
            // Without shader parameters the unit is -1: the sampler is left alone, but the alpha
            // test and the technique are still set.
            const int unit = parameters ? parameters->getSamplerIndex("sDiffuse") : -1;
            if (unit >= 0) {
                QxTextureSampler* sampler = parameters->editSampler(unit);
                sampler->setTexture(entry.mTexture.get());
                sampler->setClamp(0, descriptor->getWrapS());
                sampler->setClamp(1, descriptor->getWrapT());
                sampler->setClamp(2, descriptor->getWrapR());
                sampler->setFilter(descriptor->getFilter());
            }
            QxAlphaState* alpha = pass->editAlphaState();
            alpha->setEnabled(true);
            // The comparison is strict: alpha 0.5 is rejected and 0.51 passes.
            alpha->setCompareFunc(QxAlphaState::eGREATER);
            alpha->setReference(0.5f);
            batch->setTechnique(instance.get());
            // Comes after setTechnique so that the layer's values are applied with the new
            // technique in place.
            applyLayerShaderValues(*batch, true);
        }
    }
}

void QxSimpleLayer::releaseTileTextures(QxSpatial* spatial)
{
    if (!spatial)
        return;
    // Declared before the lock and so destroyed after it: if the entries held the last references,
    // the spatial is deleted once the mutex is free, not inside the loop.
    const QxRefPtr<QxSpatial> key(spatial);
    QxScopedLock lock(&mTextureMutex);
    // There is no index from spatial to entry, and a spatial may be in several, so the whole map
    // is scanned.
    for (auto& [id, entry] : mTextureEntries) {
        // With two users of entry 7, the first release keeps the texture and the second drops it.
        // The entry stays in the map without a texture, and ensureTileTexture makes a new one on
        // the next use.
        if (entry.mSpatials.erase(key) != 0 && entry.mSpatials.empty())
            entry.mTexture = nullptr;
    }
}

bool QxSimpleLayerLoader::readSettings(const QxLayerDescription& description, QxArchiveManager* archiveManager,
                                       LibraryRule libraryRule, Settings& settings)
{
    // load relies on this test when it dereferences the manager and its owner.
    if (!archiveManager || !archiveManager->getOwner())
        return false;
    const QxXmlNode& node = description.mNode;
    const std::string base = getBaseFolder(*archiveManager);
    settings.mArchive =
        loadArchive(description.mName, "archive", base, readString(node, "@archive"), *archiveManager);
    // Failure is judged by the missing root, not by a null archive, so the pointer must be valid
    // here.
    if (!settings.mArchive->getRoot())
        return false;
    const std::string libraryPath = readString(node, "@library");
    if (!libraryPath.empty() || libraryRule == eLibraryAlways)
        settings.mLibrary = loadArchive(description.mName, "texture library", base, libraryPath, *archiveManager);

    settings.mDistanceMode = parseDistancePolicy(readString(node, "@distancePolicy"));
    settings.mSemanticTag = readString(node, "@semanticTag");
    settings.mNoUnload = QxStringToolbox::toBool(readString(node, "@noUnload"));
    // The defaults become about 1.225 for 1.5 and 0.894 for 0.8. Negative values would give NaN.
    settings.mLODFactor = std::sqrt(readFloat(node, "@LODFactor", 1.5f));
    settings.mLoadFactor = std::sqrt(readFloat(node, "@loadFactor", 0.8f));
    return true;
}

QxRefPtr<QxLayer> QxSimpleLayerLoader::load(const QxLayerDescription& description,
                                            QxArchiveManager* archiveManager)
{
    Settings settings;
    if (!readSettings(description, archiveManager, eLibraryWhenNamed, settings))
        return nullptr;
    // The layer keeps its own references to the archives, so they survive when settings goes out
    // of scope.
    QxRefPtr<QxLayer> layer(new QxSimpleLayer(description.mName, settings.mSemanticTag, archiveManager,
                                              *archiveManager->getOwner(), settings.mArchive.get(),
                                              settings.mLibrary.get(), settings.mDistanceMode, settings.mNoUnload,
                                              settings.mLODFactor, settings.mLoadFactor));
    // Must be done before returning: createLayer reads the node's translation right after load to
    // set the "position" element.
    finishLayer(*layer, description.mNode);
    return layer;
}
