#include "renderbins/QxDrawList.h"

#include "renderer/QxRenderNode.h"

QxDrawList::QxDrawList() = default;

QxDrawList::~QxDrawList() = default;

void QxDrawList::append(QxRenderNode* visual)
{
    mVisuals.emplace_back(visual);
}

void QxDrawList::clear()
{
    // Given back first to last, as clearing the vector would, with the visuals a few entries ahead asked for
    // from memory: a frame's list holds tens of thousands of them, scattered.
    constexpr std::size_t fetchAhead = 16;
    for (std::size_t i = 0; i < mVisuals.size(); ++i) {
        if (i + fetchAhead < mVisuals.size())
            __builtin_prefetch(mVisuals[i + fetchAhead].get());
        mVisuals[i] = nullptr;
    }
    mVisuals.clear();
}
