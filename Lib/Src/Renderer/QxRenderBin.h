#pragma once

#include "foundation/QxRefCounted.h"

class QxCamera2;
class QxSpatial;

// A bin of the visuals the cull collects for one frame, drawn in the bin's order. Main thread only.
class QxRenderBin : public QxRefCounted
{
public:
    ~QxRenderBin() override;

    // Appends a visual for this frame; the camera serves bins that key their items on depth.
    virtual void add(QxSpatial* visual, QxCamera2* camera) = 0;
    // Drops this frame's items.
    virtual void reset();
};
