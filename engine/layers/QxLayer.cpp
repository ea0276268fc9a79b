/*
 * Builds the scene subtree of a layer and places spatials in it. addSpatial reads the spatial's
 * ramp, fetches or makes the host node for it, inserts the spatial there and then binds the
 * layer's shader values to its drawables. The passes are bound to the same two value objects that
 * editNode creates, so one change of the alpha or colour matrix reaches every bound drawable.
 * Those values must exist before anything is bound; on the way through addSpatial, creating the
 * host root calls editNode first.
 */
#include "layers/QxLayer.h"

#include "animation/QxAnimatableShaderValue.h"
#include "application/loading/QxModelNodeDescription.h"
#include "archivemanager/QxArchiveManager.h"
#include "archivemanager/QxArchiveManagerHost.h"
#include "foundation/QxLogger.h"
#include "foundation/QxMatrix.h"
#include "foundation/QxStringToolbox.h"
#include "geometry/QxModelManager.h"
#include "layerdata/QxSpatialLayout.h"
#include "lod/QxMaxVisibilityCallback.h"
#include "objects/QxRampContext.h"
#include "objects/QxVisual.h"
#include "renderbins/QxRenderBin.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderstates/QxBlendState.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxCollectVisitor.h"
#include "scene/QxNode.h"
#include "scene/QxRenderBinSwitchUpdateCallback.h"
#include "scene/QxSpatialTagMap.h"
#include "scene/QxTransformUpdateVisitor.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "xml/QxXmlNode.h"

namespace {

// Also a real key in the host maps: all spatials without a ramp share the one host stored under
// -1.
constexpr double mscNoRamp = -1.0;
constexpr float mscOpaqueAlpha = 0.99f;

// A missing context and a context of another kind both count as no ramp, so callers only have to
// compare with mscNoRamp.
double rampOf(const QxSpatial& spatial, const QxSpatialTag& rampTag)
{
    const QxSpatialContext* context = spatial.getContext(rampTag);
    const QxRampContext* ramp = context ? context->asRampContext() : nullptr;
    return ramp ? ramp->getRamp() : mscNoRamp;
}

// The pass gets a blend state of its own (a copy of the one it inherits, else the default) before it is
// enabled: the inherited one belongs to the technique, which every drawable shares.
void enableOwnBlending(QxStateSet& pass)
{
    if (!pass.hasOwnBlendState()) {
        const QxBlendState* inherited = pass.getBlendState();
        pass.setBlendState(inherited ? new QxBlendState(*inherited) : new QxBlendState());
    }
    // At this point the pass has its own state, so the switch changes this pass alone; a copied
    // state keeps its other inherited settings.
    pass.getBlendState()->setEnabled(true);
}

void warn(const std::string& message)
{
    QxLogger logger(2);
    QxLogStream stream = logger.log(2);
    stream << message;
    stream.flush();
}

} // namespace

// Tags are fetched once here, so later lookups need no strings. Layers built on one tag map get
// equal tags for the fixed names such as "cull" and "ramp"; the name tag and the semantic tag
// depend on the arguments.
QxLayer::QxLayer(const std::string& name, const std::string& semanticTag, QxSpatialTagMap& tagMap, bool noUnload,
                 QxArchiveManager* archiveManager)
    : QxObject(true), mName(name), mLayerNameTag(tagMap.getOrCreateTag("layer::" + name)),
      mLayerTag(tagMap.getOrCreateTag("layer")), mSemanticTag(tagMap.getOrCreateTag(semanticTag)),
      mCullTag(tagMap.getOrCreateTag("cull")), mRampTag(tagMap.getOrCreateTag("ramp")),
      mMaxVisibilityTag(tagMap.getOrCreateTag("maxvisibilitycallback")),
      mAnimatableShaderValueTag(tagMap.getOrCreateTag("animatableShaderValue")),
      mLayerRootTag(tagMap.getOrCreateTag("layerRoot")), mNoUnload(noUnload), mArchiveManager(archiveManager)
{
    mShaderValues.max_load_factor(1.0f);
    QxArchiveManagerHost* host = archiveManager ? archiveManager->getHost() : nullptr;
    // If the archive manager, its host or the registry is missing, both bins stay null, and
    // editNode hands those nulls to the bin switch callback.
    if (QxRenderBinRegistry* bins = host ? host->getRenderBinRegistry() : nullptr) {
        mSceneBin = bins->getBin("scene");
        mTransparentBin = bins->getBin("transparent");
    }
}

QxLayer::~QxLayer() = default;

// Needs both the model manager and the tag map; if either is null, each element ends in the
// warning and nothing is placed.
void QxLayer::loadModels(const QxXmlNode& layerElement)
{
    QxArchiveManagerHost* host = mArchiveManager ? mArchiveManager->getHost() : nullptr;
    QxModelManager* models = host ? host->getModelManager() : nullptr;
    QxSpatialTagMap* tagMap = mArchiveManager ? mArchiveManager->getOwner() : nullptr;
    QxXmlNode elements = layerElement.select("./model");
    while (elements.hasNext()) {
        elements.next();
        // A fresh description for each element, so an attribute missing here cannot keep the value
        // read from the previous model.
        QxModelNodeDescription description;
        readModelNodeAttributes(description, elements);
        QxRefPtr<QxSpatial> model = models && tagMap ? models->instantiate(description) : nullptr;
        if (!model) {
            warn("Error in the config file. The resource ID '" + description.mResource +
                 "' does not exist or is incorrect.");
            continue;
        }
        // The force-visible flag of the configuration becomes the persistent argument, which sends
        // such models to the persistent hosts.
        addSpatial(model.get(), *tagMap, description.mForceVisible);
    }
}

QxNode* QxLayer::editNode()
{
    if (mNode)
        return mNode.get();
    QxRefPtr<QxNode> node(new QxNode());
    QxRefPtr<QxAnimatableShaderValue::Context> animatable(new QxAnimatableShaderValue::Context());

    // Each value is registered twice: in the context under its animation name and in mShaderValues
    // under its shader name. Both entries refer to one object, so what an animation writes to
    // "colorMatrix" is what passes bound to "uCMatrix" read.
    QxRefPtr<QxShaderValue> colorMatrix(new QxShaderValue(QxShaderValue::eCT_Float4x4));
    const QxMatrix4f identity;
    colorMatrix->setFloats(&identity[0], 16);
    animatable->addShaderValue("colorMatrix", colorMatrix);
    mShaderValues["uCMatrix"] = colorMatrix;

    // Starts at 1, above mscOpaqueAlpha, so a new layer begins fully opaque.
    QxRefPtr<QxShaderValue> alpha(new QxShaderValue(QxShaderValue::eCT_Float1));
    const float opaque = 1.0f;
    alpha->setFloats(&opaque, 1);
    animatable->addShaderValue("alpha", alpha);
    mShaderValues["uLayerAlpha"] = alpha;

    node->setContext(mAnimatableShaderValueTag, animatable.get());
    // The callback watches the same alpha object that the drawables are bound to, so the choice of
    // bin and the drawn alpha cannot drift apart.
    node->addUpdateCallback(
        new QxRenderBinSwitchUpdateCallback(alpha.get(), mscOpaqueAlpha, mTransparentBin.get(), mSceneBin.get()));
    mNode = node;
    return mNode.get();
}

// Stores the node and nothing else. A kind that builds its own node must fill mShaderValues
// itself, or applyLayerShaderValues finds no values to bind.
void QxLayer::setNode(QxNode* node)
{
    mNode = node;
}

// Only this one reference goes: the host roots, the host maps and the shader values remain held by
// the layer.
void QxLayer::releaseNode()
{
    mNode = nullptr;
}

// Creating the root also calls editNode, which brings the layer node and its shader values into
// being before the first spatial is bound.
QxNode* QxLayer::editRootNode()
{
    if (!mRootNode) {
        mRootNode = new QxNode();
        if (QxNode* node = editNode())
            node->addChild(mRootNode.get());
    }
    return mRootNode.get();
}

QxNode* QxLayer::editPersistentRootNode()
{
    if (!mPersistentRootNode) {
        mPersistentRootNode = new QxNode();
        if (QxNode* node = editNode())
            node->addChild(mPersistentRootNode.get());
    }
    return mPersistentRootNode.get();
}

QxNode* QxLayer::getHostNode(double ramp, QxRefPtr<QxMaxVisibilityCallback>& callback)
{
    return getHostNode(ramp, callback, false);
}

QxNode* QxLayer::getPersistentHostNode(double ramp, QxRefPtr<QxMaxVisibilityCallback>& callback)
{
    return getHostNode(ramp, callback, true);
}

// Finds or creates the host for a ramp in the map that belongs to the chosen root. Spatials with
// ramps 50, 50 and 200 end up under two hosts, and the persistent map keeps its own separate pair
// for the same ramps.
QxNode* QxLayer::getHostNode(double ramp, QxRefPtr<QxMaxVisibilityCallback>& callback, bool persistent)
{
    QxNode* root = persistent ? editPersistentRootNode() : editRootNode();
    HostMap& hosts = persistent ? mPersistentHostNodes : mHostNodes;
    // Keyed by value: 50 and 50.0 are one host.
    auto found = hosts.find(ramp);
    if (found != hosts.end()) {
        // The stored callback goes back to the caller as well, because addSpatial may have to
        // attach it to a tile group below the host.
        callback = found->second.mCallback;
        return found->second.mNode.get();
    }

    QxRefPtr<QxNode> host;
    if (QxSpatialLayout* layout = editSpatialLayout()) {
        host = layout->createTileGroup();
        // The name is rounded to whole numbers while the map key is not: ramps 49.6 and 50 are two
        // hosts, both named "hostNodeRamp50". Look hosts up by ramp, not by name.
        host->setName(
            QxStringToolbox::format(persistent ? "persistentHostNodeRamp%0.0lf" : "hostNodeRamp%0.0lf", ramp));
    } else {
        host = new QxNode();
        host->setName(persistent ? "persistentHostNodeNoLayout" : "hostNodeNoLayout");
    }
    callback = ramp != mscNoRamp ? new QxMaxVisibilityCallback(ramp, mCullTag) : nullptr;
    // A null callback is stored too, so a later lookup of the ramp -1 returns null again.
    hosts.emplace(ramp, HostEntry{host, callback});
    if (callback) {
        host->addUpdateCallback(callback.get());
        // The tag records that the node already carries a maximum-visibility callback; addSpatial
        // tests it before adding one.
        host->setTag(mMaxVisibilityTag, true);
    }
    root->addChild(host.get());
    return host.get();
}

void QxLayer::addSpatial(QxSpatial* spatial, QxSpatialTagMap& tagMap, bool persistent)
{
    if (!spatial)
        return;
    // Runs before the insertion so that the layout works with current transforms and bounds.
    QxCullGroupNode update(tagMap, false);
    spatial->accept(update);

    const double ramp = rampOf(*spatial, mRampTag);
    QxRefPtr<QxMaxVisibilityCallback> callback;
    QxNode* host = persistent ? getPersistentHostNode(ramp, callback) : getHostNode(ramp, callback);
    if (QxSpatialLayout* layout = editSpatialLayout())
        layout->insert(*host, *spatial, 3, false);
    else
        host->addChild(spatial);

    // The layout may have put the spatial in a tile group below the host: that group hides by the ramp too.
    QxSpatial* parent = spatial->getParent();
    // The tag keeps the callback from being added twice. With ramp 50, the first spatial in a tile
    // group gives the group the callback; the second finds the tag and adds nothing. A spatial
    // directly under its host also stops here, since the host was tagged when it was made.
    if (parent && !parent->hasTag(mMaxVisibilityTag) && ramp != mscNoRamp && callback) {
        parent->addUpdateCallback(callback.get());
        parent->setTag(mMaxVisibilityTag, true);
    }
    applyLayerShaderValues(spatial);
}

// The pointer is not counted, so it has to be cleared before the manager dies. Afterwards
// loadModels finds neither models nor tags and places nothing; the bins stay valid through their
// own references.
void QxLayer::detachArchiveManager()
{
    mArchiveManager = nullptr;
}

// Walks from the collected visuals to their models and on to the render batches, passing over
// visuals without a model and null batches.
void QxLayer::applyLayerShaderValues(QxSpatial* spatial)
{
    if (!spatial)
        return;
    QxCollectVisitor collect;
    spatial->accept(collect);
    for (const QxRefPtr<QxVisual>& visual : collect.getVisuals()) {
        QxModel* model = visual->getModel();
        if (!model)
            continue;
        for (const QxRefPtr<QxRenderBatch>& batch : model->getRenderBatches())
            if (batch)
                applyLayerShaderValues(*batch, true);
    }
}

void QxLayer::applyLayerShaderValues(QxRenderBatch& batch, bool withColorMatrix)
{
    QxRenderingTechniqueInstance* technique = batch.getTechnique();
    if (!technique || technique->getNbPasses() == 0)
        return;
    QxStateSet* pass = technique->getPassStateSet(0);
    // Comes before the parameter check, so a pass without shader parameters still gets blending
    // and can take part in the layer's fade.
    enableOwnBlending(*pass);
    QxShaderParameters* parameters = pass->getShaderParameters();
    if (!parameters)
        return;
    const auto colorMatrix = mShaderValues.find("uCMatrix");
    const auto alpha = mShaderValues.find("uLayerAlpha");
    // A value missing from the map leaves the pass's present binding as it is.
    if (withColorMatrix && colorMatrix != mShaderValues.end())
        parameters->setValue(parameters->getValueIndex("uCMatrix"), colorMatrix->second.get());
    if (alpha != mShaderValues.end())
        parameters->setValue(parameters->getValueIndex("uLayerAlpha"), alpha->second.get());
}
