#pragma once

#include "application/loading/QxLoadRequest.h"
#include "foundation/QxRefPtr.h"

#include <atomic>
#include <string>

class QxSimpleLayer;
class QxSpatial;

// Loads one part (tile) of a simple layer. run() (load thread) reads the part from the layer archive into
// a new subtree that nobody else sees and binds the layer's shader values to its drawables; complete()
// (main thread) marks the drawables as the layer's (tags, layer and spatial-reference contexts), gives
// them their library textures, and attaches the subtree to the tile node. A part that is empty or missing
// leaves the tile with the layout's bound of the part.
//
// The priority is 0 while the request is cancelled, its layer hidden or no camera is known, else the
// layout's priority of the part for the camera (a float below or at 1).
//
// Parts usually complete before the tile request that puts their group in place. A part cancelled after it
// completed (its tile request was cancelled: the tile was released first) lets the layer forget its
// drawables, since the group never reaches the scene whose releases the layer hears of.
class QxSimpleLayerPartRequest : public QxLoadRequest
{
public:
    enum
    {
        eSimplePart = 4
    };

    // `tileNode` is a group.
    QxSimpleLayerPartRequest(QxSimpleLayer* layer, QxSpatial* tileNode, int partId);
    ~QxSimpleLayerPartRequest() override;

    void run() override;
    void complete() override;
    int getKind() const override { return mKind; }
    float getPriority() const override { return mPriority.load(); }
    void updatePriority(QxCamera2* camera) override;
    void cancel(bool remove) override;
    // "simple_" followed by the layer's name.
    const char* getTypeName() const override { return mName.c_str(); }

    int getPartId() const { return mPartId; }
    // The subtree read by run(); null before, for an empty part and after cancel.
    QxRefPtr<QxSpatial> getContent() const;

protected:
    QxSimpleLayerPartRequest(QxSimpleLayer* layer, QxSpatial* tileNode, int partId, int kind,
                             const std::string& name);

    QxSimpleLayer* getLayer() const { return mLayer.get(); }
    QxRefPtr<QxSpatial> getTileNode() const;

private:
    const QxRefPtr<QxSimpleLayer> mLayer;
    // Dropped by cancel(), which may run on any thread, and the content written by run(): both under the
    // request's mutex.
    QxRefPtr<QxSpatial> mTileNode;
    QxRefPtr<QxSpatial> mContent;
    int mPartId;
    int mKind;
    std::string mName;
    // Written on the main thread, read by the load queue's sort on load threads.
    std::atomic<float> mPriority{0.0f};
    // complete() gave the content to the tile and its drawables to the layer's texture entries; cancel() may
    // read it on any thread.
    std::atomic<bool> mCompleted{false};
};
