#pragma once

#include "foundation/QxRefPtr.h"
#include "scene/QxSpatialTag.h"
#include "tiles/QxPagedSlotRequest.h"

#include <list>
#include <vector>

class QxNode;
class QxSpatialContext;
class QxLayer;
class QxTileContext;

// Loads the content of a slot of a paged tile from the tile sources (the layers of the archive manager's
// layer registry). Made on the main thread, where it captures what it needs of the live tile: its tile
// context and, for each layer whose tile-source flag is on and whose context the tile carries, that context.
// On a load thread, run() builds a new detached group carrying those contexts, asks each captured layer in
// order for a part request with the tile's number and runs it at once (each part then waits in the loaded
// queue for its own completion), and hands itself to the loaded queue. On the main thread, complete() puts
// the group into the slot and tells the layers' archive managers' listeners. The live scene is touched
// only there.
//
// Its priority is 1 without parts, else 0.9 times the last part's, so it completes after its parts.
// Cancelling cancels the parts and empties the slot's pending request. A request made for anything but a
// slot of a paged tile captures nothing and is never handed to the loaded queue. The slot's life cycle is
// QxPagedSlotRequest's.
class QxTileSourceRequest : public QxPagedSlotRequest
{
public:
    // Main thread.
    QxTileSourceRequest(QxArchiveManager* archiveManager, QxPagedLOD* node, int childIndex);
    ~QxTileSourceRequest() override;

    void run() override;
    void complete() override;
    int getKind() const override { return eSpatialChild; }
    float getPriority() const override;

    // The group being built, null until run(); main thread after completion only.
    QxNode* getResult() const { return mResult.get(); }
    unsigned getSubJobCount() const;

protected:
    // Cancels the parts.
    void cancelWork() override;

private:
    struct Capture
    {
        QxRefPtr<QxLayer> mLayer;
        QxSpatialTag mTag;
        QxRefPtr<QxSpatialContext> mContext;
    };

    QxSpatialTag mLayoutTag;
    QxRefPtr<QxTileContext> mLayoutContext;
    std::vector<Capture> mCaptures;
    // Guarded by the request's mutex: the load thread appends while cancel() may run on the main thread.
    std::list<QxRefPtr<QxLoadRequest>> mSubJobs;
    // Written by run(), read by complete(); the loaded queue's lock orders the two.
    QxRefPtr<QxNode> mResult;
};
