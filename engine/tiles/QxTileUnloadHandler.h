#pragma once

#include "tiles/QxUnloadHandler.h"

class QxArchiveManager;

// Lets the layers release what they hold for a tile that goes: for each child of the released group and
// each layer whose tile-source flag is on and whose name tag that child carries, the layer's visitSpatial.
class QxTileUnloadHandler : public QxUnloadHandler
{
public:
    // The manager must outlive the handler.
    explicit QxTileUnloadHandler(QxArchiveManager* archiveManager) : mArchiveManager(archiveManager) {}

    void unload(QxSpatial& child) override;

private:
    QxArchiveManager* mArchiveManager;
};
