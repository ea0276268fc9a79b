#pragma once

#include "foundation/QxRefPtr.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QxArchiveManager;
class QxLayer;
class QxLayerLoader;
struct QxLayerDescription;

// The layers of the loaded dataset, in creation order, and the loaders that make them by class name. Owned
// by the archive manager, which registers the loaders when it is built. The layers are also the archive
// manager's tile sources. Main thread only.
class QxLayerRegistry
{
public:
    QxLayerRegistry();
    ~QxLayerRegistry();
    QxLayerRegistry(const QxLayerRegistry&) = delete;
    QxLayerRegistry& operator=(const QxLayerRegistry&) = delete;

    // A new layer of the description's type, given its animation context and stack on its node and listed
    // last; null when a layer of that name exists, no loader has that type or the loader fails. Nothing is
    // logged here: on null, `failure` (when given) receives why, naming the layer and its type, for the
    // caller to report (`layer "a" of type "QxSimpleLayer": its loader made no layer`).
    QxLayer* createLayer(const QxLayerDescription& description, QxArchiveManager* archiveManager,
                         std::string* failure = nullptr);
    // Takes the loader, replacing (and deleting) one of the same name.
    void registerLoader(const std::string& className, QxLayerLoader* loader);
    bool hasLoader(const std::string& className) const { return mLoaders.count(className) != 0; }

    const std::vector<QxRefPtr<QxLayer>>& getLayers() const { return mLayers; }
    // The layer of that name, or null.
    QxLayer* findLayer(const std::string& name) const;
    // Drops every layer (the dataset is released): each layer node is taken apart, detached from its parent
    // and released first.
    void clear();
    // Every layer forgets the archive manager, which is going away.
    void detachArchiveManager();

private:
    std::vector<QxRefPtr<QxLayer>> mLayers;
    std::unordered_map<std::string, std::unique_ptr<QxLayerLoader>> mLoaders;
};
