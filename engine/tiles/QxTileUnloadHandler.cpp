/*
 * Passes each child of a released group to the layers whose name tag it carries, and does nothing
 * when the released node is not a group or no registry can be reached.
 */
#include "tiles/QxTileUnloadHandler.h"

#include "archivemanager/QxArchiveManager.h"
#include "layers/QxLayer.h"
#include "layers/QxLayerRegistry.h"
#include "scene/QxNode.h"

void QxTileUnloadHandler::unload(QxSpatial& child)
{
    QxNode* group = child.asNode();
    QxLayerRegistry* registry = mArchiveManager ? mArchiveManager->getLayerRegistry() : nullptr;
    if (!group || !registry)
        return;
    // Copies: a layer may change the group, or the registry, while it lets go.
    const std::vector<QxRefPtr<QxLayer>> layers = registry->getLayers();
    const std::vector<QxRefPtr<QxSpatial>> grandchildren = group->getChildren();
    for (const QxRefPtr<QxSpatial>& grandchild : grandchildren) {
        if (!grandchild)
            continue;
        // A grandchild with the tags of two enabled layers is visited by both, in registry order.
        for (const QxRefPtr<QxLayer>& layer : layers)
            if (layer->isTileSourceEnabled() && grandchild->hasTag(layer->getLayerNameTag()))
                layer->visitSpatial(*grandchild);
    }
}
