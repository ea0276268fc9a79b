#pragma once

#include "tiles/QxPagedRequestFactory.h"
#include "tiles/QxUnloadHandler.h"

class QxArchiveManager;

// The loader of a paged tile's fine slot: its requests replace the empty slot with the group of the tile's
// four quadrants (QxPagedChildRequest). Makes nothing for a node that is not a paged level of detail with a
// tile context referring to a layout: such a node has no quadrants, and its request could do nothing. The
// quadrants' slots get the tile-source factory and the unload handler given here, and this factory for their own
// fine slots.
class QxLayerRequestFactory : public QxPagedRequestFactory
{
public:
    // The manager must outlive the factory.
    QxLayerRequestFactory(QxArchiveManager* archiveManager, QxPagedRequestFactory* tileSourceFactory,
                          QxUnloadHandler* unloadHandler);

    void createRequest(QxSpatial* node, int childIndex, QxRefPtr<QxLoadRequest>& out) override;

private:
    QxArchiveManager* mArchiveManager;
    QxRefPtr<QxPagedRequestFactory> mTileSourceFactory;
    QxRefPtr<QxUnloadHandler> mUnloadHandler;
};
