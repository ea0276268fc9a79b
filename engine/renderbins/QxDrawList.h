#pragma once

#include "foundation/QxRefPtr.h"

#include <vector>

class QxRenderNode;

// The frame's drawing order: the render bins append their visuals to it after the cull, each bin in its
// own order and the bins in the registry's order, and the renderer draws it from the first entry to the
// last. (The rendering core's own description calls it the render queue.) Each entry holds one count of
// its visual. Clearing keeps the storage, so a steady scene allocates nothing per frame. Main thread only.
class QxDrawList
{
public:
    QxDrawList();
    QxDrawList(const QxDrawList&) = delete;
    QxDrawList& operator=(const QxDrawList&) = delete;
    virtual ~QxDrawList();

    virtual void append(QxRenderNode* visual);
    void clear();
    const std::vector<QxRefPtr<QxRenderNode>>& getVisuals() const { return mVisuals; }

private:
    std::vector<QxRefPtr<QxRenderNode>> mVisuals;
};

using QxRenderQueue = QxDrawList;
