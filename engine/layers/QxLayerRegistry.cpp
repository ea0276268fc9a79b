#include "layers/QxLayerRegistry.h"

#include "animation/QxAnimationContext.h"
#include "animation/QxAnimationStack.h"
#include "animation/QxStackedQuaternion.h"
#include "animation/QxStackedScale.h"
#include "animation/QxStackedTranslate.h"
#include "animation/QxVec3AnimationTarget.h"
#include "application/loading/QxLayerDescription.h"
#include "archivemanager/QxArchiveManager.h"
#include "layers/QxLayer.h"
#include "layers/QxLayerLoader.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "tiles/QxReleaseVisitor.h"
#include "transforms/QxTransform.h"

namespace {

template <class Element> QxStackedElement* namedElement(const char* name)
{
    Element* element = new Element();
    element->setName(name);
    return element;
}

} // namespace

QxLayerRegistry::QxLayerRegistry() = default;

QxLayerRegistry::~QxLayerRegistry()
{
    clear();
}

QxLayer* QxLayerRegistry::createLayer(const QxLayerDescription& description, QxArchiveManager* archiveManager,
                                      std::string* failure)
{
    auto fail = [&](const char* reason) -> QxLayer* {
        if (failure)
            *failure = "layer \"" + description.mName + "\" of type \"" + description.mType + "\": " + reason;
        return nullptr;
    };
    if (findLayer(description.mName))
        return fail("a layer of that name exists");
    auto loader = mLoaders.find(description.mType);
    if (loader == mLoaders.end() || !loader->second)
        return fail("no loader of that type");
    QxRefPtr<QxLayer> layer = loader->second->load(description, archiveManager);
    if (!layer)
        return fail("its loader made no layer");

    QxSpatialTagMap* tagMap = archiveManager ? archiveManager->getOwner() : nullptr;
    QxNode* node = layer->editNode();
    if (node && tagMap) {
        node->setContext(tagMap->getOrCreateTag("animation"), new QxAnimationContext());
        QxRefPtr<QxAnimationStack> stack(new QxAnimationStack());
        // The stack recomposes the node's transform from its elements: "position" starts where the loader
        // put the node ("@translate"), or the first frame would move it back to the origin.
        QxStackedElement* position = namedElement<QxStackedTranslate>("position");
        static_cast<QxStackedTranslate*>(position)->getTarget()->setBaseValue(
            QxAnimationValue::fromVec3(node->getLocalTransform().getTranslation()));
        stack->appendElement(position);
        stack->appendElement(namedElement<QxStackedQuaternion>("orientation"));
        stack->appendElement(namedElement<QxStackedScale>("scale"));
        node->setContext(tagMap->getOrCreateTag("animationStack"), stack.get());
    }
    mLayers.push_back(layer);
    return layer.get();
}

void QxLayerRegistry::registerLoader(const std::string& className, QxLayerLoader* loader)
{
    mLoaders[className].reset(loader);
}

QxLayer* QxLayerRegistry::findLayer(const std::string& name) const
{
    for (const QxRefPtr<QxLayer>& layer : mLayers)
        if (layer->getName() == name)
            return layer.get();
    return nullptr;
}

void QxLayerRegistry::clear()
{
    // Moved out first: releasing a layer's tiles asks the registry for its layers again.
    std::vector<QxRefPtr<QxLayer>> layers;
    layers.swap(mLayers);
    for (const QxRefPtr<QxLayer>& layer : layers) {
        // Pending tile loads hold their layers: taking the node apart cancels them, so that nothing keeps
        // the layer and its node alive in a cycle.
        if (QxRefPtr<QxNode> node = layer->getNode()) {
            QxReleaseVisitor release;
            node->accept(release);
            node->detachFromParent();
            layer->releaseNode();
        }
    }
    while (!layers.empty())
        layers.pop_back();
}

void QxLayerRegistry::detachArchiveManager()
{
    for (const QxRefPtr<QxLayer>& layer : mLayers)
        layer->detachArchiveManager();
}
