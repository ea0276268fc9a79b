/*
 * Walks the direct children of a released group and offers each to the enabled sources whose tag
 * it carries; this code goes no deeper than that one level.
 */
#include "scene/QxTileUnloadHandler.h"

#include "archive/QxArchiveManager.h"
#include "scene/QxNode.h"
#include "scene/QxTileSource.h"

void QxTileUnloadHandler::unload(QxSpatial& child)
{
    QxNode* group = child.asNode();
    if (!group || !mArchiveManager)
        return;
    const std::vector<QxRefPtr<QxTileSource>> sources = mArchiveManager->getTileSources();
    // A copy: a source may change the group while it lets go.
    const std::vector<QxRefPtr<QxSpatial>> grandchildren = group->getChildren();
    for (const QxRefPtr<QxSpatial>& grandchild : grandchildren) {
        if (!grandchild)
            continue;
        // Several sources may match one child, so the search goes on after the first match.
        for (const QxRefPtr<QxTileSource>& source : sources)
            if (source->isTileSourceEnabled() && grandchild->hasTag(source->getTileSourceTag()))
                source->unloadTile(*grandchild);
    }
}
