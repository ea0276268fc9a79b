/*
 * Provides a layer that is little more than a scene node: construction builds the node at once and
 * destruction takes it out of the scene.
 */
#include "layers/QxEmptyLayer.h"

#include "application/loading/QxLayerDescription.h"
#include "application/loading/QxLoadRequest.h"
#include "archivemanager/QxArchiveManager.h"
#include "layerdata/QxSpatialLayout.h"
#include "layers/QxLayerLoader.h"
#include "layers/QxLayerVisitor.h"
#include "scene/QxNode.h"

#include <limits>

QxEmptyLayer::QxEmptyLayer(const std::string& name, const std::string& semanticTag, QxSpatialTagMap& tagMap)
    : QxEmptyLayer(name, nullptr, semanticTag, tagMap)
{}

QxEmptyLayer::QxEmptyLayer(const std::string& name, QxSpatialLayout* layout, const std::string& semanticTag,
                           QxSpatialTagMap& tagMap)
    : QxLayer(name, semanticTag, tagMap, true, nullptr), mLayout(layout)
{
    // The base builds the node with the layer's shader values; this kind's editNode only hands it out.
    QxLayer::editNode();
}

QxEmptyLayer::~QxEmptyLayer()
{
    if (QxNode* root = getRootNode())
        root->detachFromParent();
    // The local reference holds the node through the detach and the clearing of mNode, and lets go
    // at the end of this block.
    if (QxRefPtr<QxNode> node = mNode) {
        node->detachFromParent();
        mNode = nullptr;
    }
    mLayout = nullptr;
}

QxRefPtr<QxLayer> QxEmptyLayer::create(const QxLayerDescription& description, QxArchiveManager* archiveManager)
{
    // The archive manager serves only to reach its tag map; it is not passed on to the new layer.
    QxSpatialTagMap* tagMap = archiveManager ? archiveManager->getOwner() : nullptr;
    if (!tagMap)
        return nullptr;
    const std::string semanticTag = QxLayerLoader::readString(description.mNode, "@semanticTag");
    return QxRefPtr<QxLayer>(new QxEmptyLayer(description.mName, semanticTag, *tagMap));
}

QxRefPtr<QxLoadRequest> QxEmptyLayer::createLoadRequest(QxSpatial*, int)
{
    return nullptr;
}

QxSpatialLayout* QxEmptyLayer::editSpatialLayout()
{
    return mLayout.get();
}

float QxEmptyLayer::getLODFactor() const
{
    // NaN compares unequal even to itself, so callers must test with std::isnan, not ==.
    return std::numeric_limits<float>::quiet_NaN();
}

float QxEmptyLayer::getLoadFactor() const
{
    return std::numeric_limits<float>::quiet_NaN();
}

void QxEmptyLayer::accept(QxLayerVisitor& visitor)
{
    // Visitors get the plain layer call, as this kind has no visit method of its own here.
    visitor.visitLayer(*this);
}
