#pragma once

#include "application/loading/QxLoadRequest.h"

class QxArchiveManager;
class QxPagedLOD;
class QxSpatial;

// A load request that fills one child slot of a paged tile: a paged level of detail whose tile context has
// a layout. The request holds its slot from construction until it completes or is cancelled:
//
//   made for a tile's slot  -> it becomes the slot's pending request (a request pending there before is
//                              cancelled: a slot waits for one request at a time)
//   complete() (main)       -> takeSlot() gives the node back and empties the slot's pending request, unless
//                              the request was cancelled or the slot has moved on to another request
//   cancel() (main)         -> the slot's pending request is emptied at once, so paging asks again
//
// The factories make requests for paged tiles only (asPagedTile). A request made for anything else, or for a
// slot the node does not have, holds no slot and can fill nothing: run() does not hand it on.
//
// The node is not counted: the node holds its pending request, and a counted pointer back would keep both
// alive forever once the node leaves the scene. A node cancels the requests of its slots before it goes, and
// a request lets go of its node when it is cancelled or completed; so the node is valid whenever the request
// still holds it. Paged slot requests are cancelled on the main thread (paging, the release of a subtree, the
// viewer clearing its load queue): cancelling touches the node.
class QxPagedSlotRequest : public QxLoadRequest
{
public:
    ~QxPagedSlotRequest() override;

    // Sets the cancelled flag, stops the subclass's work (cancelWork) and empties the slot's pending request
    // when it is still this one. Main thread.
    void cancel(bool remove) final;

    int getChildIndex() const { return mChildIndex; }

    // `node` as a paged tile (a paged level of detail with a tile context whose layout is set), else null:
    // the nodes whose slots these requests can fill.
    static QxPagedLOD* asPagedTile(QxSpatial* node);

protected:
    // Main thread. The manager must outlive the request.
    QxPagedSlotRequest(QxArchiveManager* archiveManager, QxPagedLOD* node, int childIndex);

    QxArchiveManager* getArchiveManager() const { return mArchiveManager; }
    // Whether the request was made for a slot it can fill; fixed at construction, so any thread may ask.
    bool holdsSlot() const { return mHoldsSlot; }
    // The node, while the request holds its slot and is neither cancelled nor completed. Main thread.
    QxPagedLOD* getNode() const { return mNode; }
    // For complete(), main thread: the node when the request is not cancelled and is still its slot's pending
    // request, which is emptied; null otherwise. The request lets go of the node either way.
    QxPagedLOD* takeSlot();
    // What cancel() stops besides the slot, after the flag is set.
    virtual void cancelWork() {}

private:
    // Empties the slot's pending request when it is this request, and lets go of the node.
    void releaseSlot();

    QxArchiveManager* mArchiveManager;
    // Main thread only.
    QxPagedLOD* mNode = nullptr;
    int mChildIndex;
    bool mHoldsSlot = false;
};
