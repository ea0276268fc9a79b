#pragma once

#include "foundation/QxReferenced.h"
#include "hosts/QxIViewerListener.h"

#include <string>
#include <vector>

class QxSpatialTag;

namespace QxEngine {

class QxHandleHost;
class QxLayer;

// The layer list behind the layer manager: while a dataset is loaded it holds one public handle per layer
// of the archive manager's layer registry, in its order, each tagged "qxlayer" on its node. It follows the
// viewer's notifications 11 (dataset set up: the layers are wrapped) and 12 (dataset release begins: the
// handles are released, last first), and stops listening when destroyed. Main thread only.
class QxLayerManagerPrivate : public QxIViewerListener
{
public:
    // Registers with the engine's viewer; a dataset already set up is wrapped at once.
    explicit QxLayerManagerPrivate(QxHandleHost* engine);
    QxLayerManagerPrivate(const QxLayerManagerPrivate&) = delete;
    QxLayerManagerPrivate& operator=(const QxLayerManagerPrivate&) = delete;
    ~QxLayerManagerPrivate() override;

    void notify(unsigned code, QxSceneHost* viewer) override;

    // The first layer of that name, or null.
    QxRefPtr<QxLayer> editLayer(const std::string& name) const;
    // The first layer with an implementation whose layer-name tag ("layer::" + name) is the tag, or null.
    QxRefPtr<QxLayer> findLayerByTag(const QxSpatialTag& tag) const;
    const std::vector<QxRefPtr<QxLayer>>& getLayers() const { return mLayers; }
    std::vector<QxRefPtr<QxLayer>>& editLayers() { return mLayers; }

private:
    void releaseLayers();

    QxHandleHost* mEngine;
    std::vector<QxRefPtr<QxLayer>> mLayers;
};

} // namespace QxEngine
