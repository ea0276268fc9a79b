#pragma once

#include "tiles/QxPagedRequestFactory.h"

class QxArchiveManager;

// The loader of a paged tile's coarse slot: its requests fill the slot with the tile sources' content
// (QxTileSourceRequest). Makes nothing for a node that is not a paged level of detail with a tile context
// referring to a layout.
class QxTileSourceRequestFactory : public QxPagedRequestFactory
{
public:
    // The manager must outlive the factory.
    explicit QxTileSourceRequestFactory(QxArchiveManager* archiveManager) : mArchiveManager(archiveManager) {}

    void createRequest(QxSpatial* node, int childIndex, QxRefPtr<QxLoadRequest>& out) override;

private:
    QxArchiveManager* mArchiveManager;
};
