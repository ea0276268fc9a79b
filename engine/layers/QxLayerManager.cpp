/*
 * Forwards the public manager's calls to a private part that it owns and deletes; both list
 * getters return references to the live vector, which changes as datasets load and unload.
 */
#include "scene/QxLayerManager.h"

#include "layers/QxLayerManagerPrivate.h"
#include "scene/QxEngineLayer.h"

namespace QxEngine {

QxLayerManager::QxLayerManager(QxHandleHost* engine) : mPrivate(new QxLayerManagerPrivate(engine)) {}

QxLayerManager::~QxLayerManager()
{
    delete mPrivate;
    mPrivate = nullptr;
}

const std::vector<QxRefPtr<QxLayer>>& QxLayerManager::getLayers() const
{
    return mPrivate->getLayers();
}

std::vector<QxRefPtr<QxLayer>>& QxLayerManager::editLayers()
{
    return mPrivate->editLayers();
}

QxRefPtr<QxLayer> QxLayerManager::editLayer(const std::string& name)
{
    return mPrivate->editLayer(name);
}

} // namespace QxEngine
