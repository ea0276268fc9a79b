#pragma once

#include "application/loading/QxLoadRequest.h"
#include "foundation/QxRefPtr.h"
#include "scene/QxSpatialTag.h"

#include <list>
#include <vector>

class QxArchiveManager;
class QxNode;
class QxPagedLOD;
class QxSpatialContext;
class QxLayer;
class QxTileContext;

// Loads the content of a tile slot from the tile sources (the layers of the archive manager's layer
// registry). Made on the main thread, where it captures what it needs of the live tile: its tile context
// and, for each layer whose tile-source flag is on and whose context the tile carries, that context. On a
// load thread, run() builds a new detached group carrying those contexts, asks each captured layer in
// order for a part request with the tile's number and runs it at once (each part then waits in the loaded
// queue for its own completion), and hands itself to the loaded queue. On the main thread, complete() puts
// the group into the slot and tells the layers' archive managers' listeners. The live scene is touched
// only there.
//
// Its priority is 1 without parts, else 0.9 times the last part's, so it completes after its parts.
// Cancelling cancels the parts; the slot is freed by the node's next paging.
//
// The node is not counted (see QxPagedChildRequest): a node cancels its pending requests before it goes.
class QxTileSourceRequest : public QxLoadRequest
{
public:
    // Main thread. `node` carries a tile context with a layout.
    QxTileSourceRequest(QxArchiveManager* archiveManager, QxPagedLOD* node, int childIndex);
    ~QxTileSourceRequest() override;

    void run() override;
    void complete() override;
    int getKind() const override { return eSpatialChild; }
    float getPriority() const override;
    void cancel(bool remove) override;

    int getChildIndex() const { return mChildIndex; }
    // The group being built, null until run(); main thread after completion only.
    QxNode* getResult() const { return mResult.get(); }
    unsigned getSubJobCount() const;

private:
    struct Capture
    {
        QxRefPtr<QxLayer> mLayer;
        QxSpatialTag mTag;
        QxRefPtr<QxSpatialContext> mContext;
    };

    QxArchiveManager* mArchiveManager;
    // Main thread only, and only while the request is not cancelled.
    QxPagedLOD* mNode;
    int mChildIndex;
    QxSpatialTag mLayoutTag;
    QxRefPtr<QxTileContext> mLayoutContext;
    std::vector<Capture> mCaptures;
    // Guarded by the request's mutex: the load thread appends, cancel() may run on any thread.
    std::list<QxRefPtr<QxLoadRequest>> mSubJobs;
    // Written by run(), read by complete(); the loaded queue's lock orders the two.
    QxRefPtr<QxNode> mResult;
};
