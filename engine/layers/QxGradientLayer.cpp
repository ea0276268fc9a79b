/*
 * Colours a layer's drawables from animated spots. editNode creates the spot updater, addSpots
 * fills it and records which references lead to which spot keys, and bindSpots matches the
 * drawables of a loaded part against those records. The updater and the link map are the state
 * these steps share, so the node must exist before spots are added, and spots must be added before
 * the parts that use them complete.
 */
#include "layers/QxGradientLayer.h"

#include "animation/QxFloatAnimationTarget.h"
#include "animation/QxVec2AnimationTarget.h"
#include "application/loading/QxLayerDescription.h"
#include "archivemanager/QxArchiveManager.h"
#include "archivemanager/QxArchiveManagerHost.h"
#include "foundation/QxStringToolbox.h"
#include "layerdata/QxRealArchive.h"
#include "layerdata/QxSpatialReferenceContext.h"
#include "layers/QxGradientLayerPartRequest.h"
#include "layers/QxLayerVisitor.h"
#include "layers/QxSpotUniformCallback.h"
#include "layers/QxSpotUpdater.h"
#include "objects/QxVisual.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "shadervalues/QxShaderParameters.h"
#include "textures/QxGraphicsTexture.h"
#include "textures/QxTextureLibrary.h"
#include "textures/QxTextureSampler.h"
#include "xml/QxXmlNode.h"

#include <climits>
#include <cmath>

QxGradientLayer::QxGradientLayer(const std::string& name, const std::string& semanticTag,
                                 QxArchiveManager* archiveManager, QxSpatialTagMap& tagMap, QxRealArchive* archive,
                                 QxRealArchive* library, int distanceMode, bool noUnload, float lodFactor,
                                 float loadFactor, const std::string& spotPrefix,
                                 QxGraphicsTexture* gradientTexture)
    : QxSimpleLayer(name, semanticTag, archiveManager, tagMap, archive, library, distanceMode, noUnload, lodFactor,
                    loadFactor),
      mSpotPrefix(spotPrefix), mGradientTexture(gradientTexture)
{}

QxGradientLayer::~QxGradientLayer() = default;

QxRefPtr<QxLoadRequest> QxGradientLayer::createLoadRequest(QxSpatial* tileNode, int partId)
{
    // The request keeps a counted reference to this layer, so the layer outlives its pending
    // loads.
    return new QxGradientLayerPartRequest(this, tileNode, partId);
}

QxNode* QxGradientLayer::editNode()
{
    // Later calls must not reach the creation below: a second updater would replace the one that
    // holds the spots and their records.
    if (mNode)
        return QxSimpleLayer::editNode();
    mSpotUpdater = new QxSpotUpdater();
    QxNode* node = QxSimpleLayer::editNode();
    if (mNode)
        mNode->addUpdateCallback(mSpotUpdater.get());
    return node;
}

void QxGradientLayer::accept(QxLayerVisitor& visitor)
{
    visitor.visitGradientLayer(*this);
}

QxSpatialReference QxGradientLayer::parseSpatialReference(const std::string& text, QxSpatialTagMap& tagMap)
{
    return QxSpatialReference::parse(text, tagMap);
}

const QxGradientLayer::LinkEntry* QxGradientLayer::findLink(const QxSpatialReference& reference) const
{
    auto exact = mLinks.find(reference);
    if (exact != mLinks.end())
        return &exact->second;
    QxSpatialReference first = reference;
    // INT32_MIN sorts before every other fourth value, so lower_bound lands on the first link of
    // the same layer, part and index. With only a link (T, 12, 3, 5) stored, a drawable (T, 12, 3,
    // -1) misses the exact search but reaches that link from (T, 12, 3, INT32_MIN).
    first.mExtra = INT32_MIN;
    auto found = mLinks.lower_bound(first);
    // With no such link, lower_bound stops at the next larger key, which may belong to another
    // index, part or layer, so the three values are compared again.
    if (found != mLinks.end() && found->first.mTag == reference.mTag &&
        found->first.mPartId == reference.mPartId && found->first.mIndex == reference.mIndex)
        return &found->second;
    return nullptr;
}

void QxGradientLayer::addSpots(const std::vector<SpotItem>& items, const std::map<std::string, std::string>& links,
                               QxSpatialTagMap& tagMap)
{
    if (!mSpotUpdater || !mNode)
        return;
    for (const SpotItem& item : items) {
        // With the prefix "gr", "gr_north_p1" gives group "north" and key "p1"; pieces after the
        // third are not used.
        const std::vector<std::string> parts = QxStringToolbox::split(item.mName, "_");
        if (parts.size() < 3 || parts[0] != mSpotPrefix)
            continue;
        const std::string& group = parts[1];
        const std::string& key = parts[2];
        bool created = false;
        // Spots are found by key alone, so the same key under two groups is one shared spot.
        QxGradientSpot* spot = mSpotUpdater->getOrCreateSpot(key, created);
        // A known spot may already have been moved by an animation; setting its position again
        // would make it jump.
        if (created) {
            QxAnimationValue position;
            position.mKind = QxAnimationValue::eVec2;
            position.mWords[0] = item.mPosition[0];
            position.mWords[1] = item.mPosition[1];
            spot->getPosition()->setValue(position);
        }
        // A link gets an entry only when an item of its group is in this call; a link to a group
        // without items leaves no trace.
        for (const auto& [reference, linkGroup] : links) {
            if (linkGroup != group)
                continue;
            // Texts that parse to the same four values share one entry: mReference keeps the last
            // text, and the key set absorbs repeats.
            LinkEntry& entry = mLinks[parseSpatialReference(reference, tagMap)];
            entry.mReference = reference;
            entry.mSpotKeys.insert(key);
        }
    }
    // Covers all the updater's spots, including those of earlier calls. A spot "p1" is reached as
    // "p1.pos" and "p1.val".
    for (const auto& [key, spot] : mSpotUpdater->getSpots()) {
        mNode->setAnimationTarget(key + ".pos", spot->getPosition());
        mNode->setAnimationTarget(key + ".val", spot->getValue());
    }
}

void QxGradientLayer::bindSpots(QxSpatial& content)
{
    QxNode* group = content.asNode();
    QxArchiveManager* archiveManager = getArchiveManager();
    QxSpatialTagMap* tagMap = archiveManager ? archiveManager->getOwner() : nullptr;
    QxArchiveManagerHost* host = archiveManager ? archiveManager->getHost() : nullptr;
    QxRenderingTechniqueLibrary* techniques = host ? host->getTechniqueLibrary() : nullptr;
    // A missing technique library does not stop the binding: the drawables then keep their
    // technique but still get the spot callback.
    if (!group || !tagMap || !mSpotUpdater)
        return;
    const QxSpatialTag referenceTag = tagMap->getOrCreateTag("spatialReference");
    // Only direct children are examined; a visual nested deeper is not bound.
    for (const QxRefPtr<QxSpatial>& child : group->getChildren()) {
        QxVisual* visual = child ? child->asVisual() : nullptr;
        const QxSpatialContext* context = visual ? visual->getContext(referenceTag) : nullptr;
        const QxSpatialReferenceContext* where = context ? context->asSpatialReferenceContext() : nullptr;
        if (!where)
            continue;
        QxSpatialReference reference;
        // The context holds raw unsigned values, while link keys use a tag and signed numbers, so
        // the reference is rebuilt in the key's form before the search.
        reference.mTag = QxSpatialTag(where->getLayerTag());
        reference.mPartId = static_cast<int32_t>(where->getPartId());
        reference.mIndex = static_cast<int32_t>(where->getIndex());
        reference.mExtra = where->getExtra();
        const LinkEntry* link = findLink(reference);
        if (!link || link->mSpotKeys.empty())
            continue;
        const unsigned count = static_cast<unsigned>(link->mSpotKeys.size());

        QxRefPtr<QxRenderingTechniqueInstance> instance(
            techniques ? techniques->createInstance("gradient_" + std::to_string(count)) : nullptr);
        // The first pass is accessed below, so an instance without passes is not used.
        if (instance && instance->getNbPasses() > 0) {
            // All batches of the visual share this one instance, so setting the texture once on
            // its first pass serves them all.
            if (QxModel* model = visual->getModel())
                for (const QxRefPtr<QxRenderBatch>& batch : model->getRenderBatches())
                    if (batch)
                        batch->setTechnique(instance.get());
            QxShaderParameters* parameters = instance->getPassStateSet(0)->getShaderParameters();
            const int unit = parameters ? parameters->getSamplerIndex("sGradient") : -1;
            if (unit >= 0)
                parameters->editSampler(unit)->setTexture(mGradientTexture.get());
        }

        QxRefPtr<QxSpotUniformCallback> callback(new QxSpotUniformCallback(mSpotUpdater.get(), count));
        unsigned i = 0;
        // The set iterates in ascending key order, which fixes the slots: keys "b" and "a" put "a"
        // in record 0 and "b" in record 1.
        for (const std::string& key : link->mSpotKeys) {
            QxSpotUniformRecord* record = callback->getRecord(i++);
            if (const QxGradientSpot* spot = mSpotUpdater->findSpot(key)) {
                const QxVec2f& position = spot->getPosition()->getVector();
                record->set(position[0], position[1], 0.0f);
            }
            record->setChanged(true);
            // The updater gets the record under the spot's key, so one spot can feed the records
            // of several drawables.
            mSpotUpdater->addRecord(key, record);
        }
        visual->addUpdateCallback(callback.get());
    }
}

QxRefPtr<QxLayer> QxGradientLayerLoader::load(const QxLayerDescription& description,
                                              QxArchiveManager* archiveManager)
{
    Settings settings;
    // The code below dereferences the archive manager and its owner, so readSettings has to fail
    // when either is missing.
    if (!readSettings(description, archiveManager, eLibraryAlways, settings))
        return nullptr;
    const QxXmlNode& node = description.mNode;
    const std::string spotPrefix = readString(node, "@spotPrefix");
    QxArchiveManagerHost* host = archiveManager->getHost();
    QxTextureLibrary* textures = host ? host->getTextureLibrary() : nullptr;
    // Without a texture library the gradient is null, and the layer is still created.
    QxGraphicsTexture* gradient = textures ? textures->getTexture(readString(node, "@gradientTexture")) : nullptr;
    QxRefPtr<QxLayer> layer(
        new QxGradientLayer(description.mName, settings.mSemanticTag, archiveManager, *archiveManager->getOwner(),
                            settings.mArchive.get(), settings.mLibrary.get(), settings.mDistanceMode,
                            settings.mNoUnload, settings.mLODFactor, settings.mLoadFactor, spotPrefix, gradient));
    finishLayer(*layer, node);
    return layer;
}
