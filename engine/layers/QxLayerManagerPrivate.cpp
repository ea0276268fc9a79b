/*
 * Keeps the list of public layer handles in step with the viewer's dataset. The constructor
 * subscribes to the loaded and unloading notifications; notify wraps every registry layer in a
 * handle on the first and drops the handles on the second. The lookups search that list from the
 * front, so between datasets they return null. Inside this namespace QxLayer is the public handle,
 * while ::QxLayer is the engine layer it wraps.
 */
#include "layers/QxLayerManagerPrivate.h"

#include "archivemanager/QxArchiveManager.h"
#include "hosts/QxHandleHost.h"
#include "hosts/QxSceneHost.h"
#include "layers/QxHostedLayerPrivate.h"
#include "layers/QxLayer.h"
#include "layers/QxLayerRegistry.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"

namespace QxEngine {

namespace {

QxSceneHost* viewerOf(QxHandleHost* engine)
{
    return engine ? engine->getSceneHost() : nullptr;
}

} // namespace

QxLayerManagerPrivate::QxLayerManagerPrivate(QxHandleHost* engine) : mEngine(engine)
{
    if (QxSceneHost* viewer = viewerOf(mEngine)) {
        viewer->addListener(QxSceneHost::eDatasetLoaded, this, true);
        viewer->addListener(QxSceneHost::eDatasetUnloading, this, true);
    }
}

QxLayerManagerPrivate::~QxLayerManagerPrivate()
{
    // A viewer that outlives the manager must not call it any more. Once the engine has lost its viewer,
    // the viewer and its lists are gone.
    if (QxSceneHost* viewer = viewerOf(mEngine)) {
        viewer->removeListener(QxSceneHost::eDatasetLoaded, this);
        viewer->removeListener(QxSceneHost::eDatasetUnloading, this);
    }
    releaseLayers();
}

// Loading appends without clearing, so an unloading notification has to come between two loads, or
// the old handles would stay in front of the new ones.
void QxLayerManagerPrivate::notify(unsigned code, QxSceneHost* viewer)
{
    if (code == QxSceneHost::eDatasetUnloading) {
        releaseLayers();
        return;
    }
    if (code != QxSceneHost::eDatasetLoaded || !viewer)
        return;
    QxArchiveManager* archiveManager = viewer->getArchiveManager();
    if (!archiveManager || !archiveManager->getLayerRegistry())
        return;
    const QxSpatialTag& layerTag = viewer->getTagMap()->getOrCreateTag("qxlayer");
    for (const ::QxRefPtr<::QxLayer>& layer : archiveManager->getLayerRegistry()->getLayers()) {
        QxRefPtr<QxLayer> handle(new QxLayer());
        // A kind that cannot build its node yet goes untagged but still gets its handle, which
        // keeps the list in the registry's order.
        if (QxNode* node = layer->editNode())
            node->setTag(layerTag, true);
        handle->setPrivate(new QxHostedLayerPrivate(handle.get(), layer.get(), mEngine));
        mLayers.push_back(handle);
    }
}

// Popping one by one fixes the release order as last to first, which clear() does not promise.
void QxLayerManagerPrivate::releaseLayers()
{
    while (!mLayers.empty())
        mLayers.pop_back();
}

QxRefPtr<QxLayer> QxLayerManagerPrivate::editLayer(const std::string& name) const
{
    // The null test is needed because editLayers hands out the vector itself, so callers can
    // change its entries.
    for (const QxRefPtr<QxLayer>& layer : mLayers)
        if (layer && layer->getName() == name)
            return layer;
    return nullptr;
}

QxRefPtr<QxLayer> QxLayerManagerPrivate::findLayerByTag(const QxSpatialTag& tag) const
{
    for (const QxRefPtr<QxLayer>& layer : mLayers) {
        QxHostedLayerPrivate* hosted = layer ? layer->getHostedPrivate() : nullptr;
        // Compares the engine layer's own name tag, so a handle without a hosted part or without
        // an engine layer is passed over.
        if (hosted && hosted->getLayer() && hosted->getLayer()->getLayerNameTag() == tag)
            return layer;
    }
    return nullptr;
}

} // namespace QxEngine
