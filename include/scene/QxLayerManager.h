#pragma once

#include "foundation/QxReferenced.h"

#include <string>
#include <vector>

namespace QxEngine {

class QxHandleHost;
class QxLayer;
class QxLayerManagerPrivate;

// The layers of the loaded dataset by name, as public handles; empty while no dataset is loaded. The public
// engine object owns one. Handles taken from it stay valid after the dataset is released, as long as they
// are held, and keep their layers alive. Main thread only.
class QxLayerManager
{
public:
    explicit QxLayerManager(QxHandleHost* engine);
    QxLayerManager(const QxLayerManager&) = delete;
    QxLayerManager& operator=(const QxLayerManager&) = delete;
    virtual ~QxLayerManager();

    const std::vector<QxRefPtr<QxLayer>>& getLayers() const;
    std::vector<QxRefPtr<QxLayer>>& editLayers();
    // The first layer of that name, or null.
    QxRefPtr<QxLayer> editLayer(const std::string& name);
    QxLayerManagerPrivate* getPrivate() const { return mPrivate; }

private:
    QxLayerManagerPrivate* mPrivate;
};

} // namespace QxEngine
