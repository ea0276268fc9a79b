#pragma once

#include "scene/QxUnloadHandler.h"

class QxArchiveManager;

// Lets the tile sources release what they hold for a tile that goes: for each child of the released group
// and each enabled tile source whose tag that child carries, the source's unloadTile.
class QxTileUnloadHandler : public QxUnloadHandler
{
public:
    // The manager must outlive the handler.
    explicit QxTileUnloadHandler(QxArchiveManager* archiveManager) : mArchiveManager(archiveManager) {}

    void unload(QxSpatial& child) override;

private:
    QxArchiveManager* mArchiveManager;
};
