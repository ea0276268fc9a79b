#pragma once

#include "layers/QxLayer.h"

struct QxLayerDescription;

// A layer without archived content: a named layer node into which spatials are placed at run time
// (addSpatial), through the caller's spatial layout when one is given. Nothing of it is ever loaded; it has
// no archive manager and is never unloaded. The public layers made by the instance factory are of this kind.
class QxEmptyLayer : public QxLayer
{
    QX_DECLARE_CLASS_TYPE(QxEmptyLayer)

public:
    QxEmptyLayer(const std::string& name, const std::string& semanticTag, QxSpatialTagMap& tagMap);
    QxEmptyLayer(const std::string& name, QxSpatialLayout* layout, const std::string& semanticTag,
                 QxSpatialTagMap& tagMap);
    // Detaches the host root and the layer node from their parents (the layer leaves the scene).
    ~QxEmptyLayer() override;

    // A layer of the description's name and "@semanticTag" (default ""), with the archive manager's tag map;
    //; null without an archive manager or tag map. No layer loader is registered for this kind:
    // this has a loader's shape for whoever wants one.
    static QxRefPtr<QxLayer> create(const QxLayerDescription& description, QxArchiveManager* archiveManager);

    // Null: nothing to load.
    QxRefPtr<QxLoadRequest> createLoadRequest(QxSpatial* tileNode, int partId) override;
    QxSpatialContext* createLayerContext(QxSpatialContext*, int) override { return nullptr; }
    void visitSpatial(QxSpatial&) override {}
    QxNode* editNode() override { return mNode.get(); }
    QxSpatialLayout* editSpatialLayout() override;
    // The factors do not apply: the setters do nothing and the getters give NaN.
    void setLODFactor(float) override {}
    void setLoadFactor(float) override {}
    float getLODFactor() const override;
    float getLoadFactor() const override;
    void accept(QxLayerVisitor& visitor) override;

private:
    QxRefPtr<QxSpatialLayout> mLayout;
};
