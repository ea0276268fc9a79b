#pragma once

#include "scene/QxSpatialPrivate.h"

#include <set>

class QxLayer;
class QxNode;

namespace QxEngine {

class QxLayer;
class QxLayerDescriptor;

// The implementation behind a public layer: it binds the handle to one internal layer, exposes the layer
// node as the handle's spatial, gives the layer a metric system that follows the layer node (positions in
// it are relative to the layer node wherever it is placed or animated), keeps the public spatials placed in
// the layer and carries out visibility. Main thread only.
class QxHostedLayerPrivate : public QxSpatialPrivate
{
public:
    struct HandleOrder
    {
        bool operator()(const QxRefPtr<QxSpatial>& a, const QxRefPtr<QxSpatial>& b) const
        {
            return a.get() < b.get();
        }
    };

    // Over an existing internal layer (the layer list's handles).
    QxHostedLayerPrivate(QxEngine::QxLayer* owner, ::QxLayer* layer, QxHandleHost* engine);
    // Over a new empty layer named after the descriptor, with a layout from its layout descriptor, hung under
    // the viewer's scene root (the instance factory's layers).
    QxHostedLayerPrivate(QxEngine::QxLayer* owner, const QxLayerDescriptor& descriptor, QxHandleHost* engine);
    // Each hosted spatial is told to leave (removeFromParent, after the hosted list is emptied): a plain
    // spatial's node leaves the scene at the next pending-task run, a geometry leaves the layer at once.
    ~QxHostedLayerPrivate() override;

    // The internal layer's visible flag.
    bool isVisible() const override;
    // Hides or shows the whole layer node and records the flag; a hidden layer loads nothing new.
    void setVisible(bool visible) override;
    // Hides or shows only the spatials placed in the layer (its host root); the flag stays.
    void setHostedVisible(bool visible);

    QxEngine::QxLayer* getOwnerLayer() const { return mOwnerLayer; }
    ::QxLayer* getLayer() const { return mLayer.get(); }
    const std::string& getName() const;
    QxConstRefPtr<QxSRS> getSRS() const { return mSRS; }
    QxRefPtr<QxSRS> editSRS() const { return mSRS; }

    void setLODFactor(float factor);
    void setLoadFactor(float factor);
    float getLODFactor() const;
    float getLoadFactor() const;

    void addHostedSpatial(const QxRefPtr<QxSpatial>& spatial);
    void removeHostedSpatial(const QxRefPtr<QxSpatial>& spatial);
    const std::set<QxRefPtr<QxSpatial>, HandleOrder>& getHostedSpatials() const { return mHosted; }

private:
    // The metric system and the callback that keeps its frame on the layer node.
    void createFrame();
    void applyVisibility(::QxSpatial* node, bool visible);

    ::QxRefPtr<::QxLayer> mLayer;
    QxSpatialTag mHostedTag;
    QxRefPtr<QxSRS> mSRS;
    std::set<QxRefPtr<QxSpatial>, HandleOrder> mHosted;
    QxEngine::QxLayer* mOwnerLayer;
};

} // namespace QxEngine
