#pragma once

#include "foundation/QxRefPtr.h"
#include "renderbins/QxRenderBin.h"

#include <vector>

// The bin that keeps the cull's order: its visuals are drawn, and offered to intersectors, exactly in the
// order they were added, a visual added twice twice. The viewer's "background" and "overlay" bins are of
// this type ("unsorted"); null items are drawn as given and passed over by forEach. Each item holds a count of its
// visual, so a visual stays alive until the next reset even when it has left the scene graph. reset() keeps the
// storage: a frame that adds no more items than an earlier one allocates nothing.
class QxUnsortedRenderBin : public QxRenderBin
{
public:
    // The creator the viewer registers under the type name "unsorted".
    static QxRenderBin* create();

    QxUnsortedRenderBin();
    ~QxUnsortedRenderBin() override;

    // The camera is not used.
    void add(QxRenderNode* visual, const QxRenderCamera* camera) override;
    void reset() override;
    void draw(QxDrawList& drawList) override;
    void forEach(const std::function<void(QxRenderNode&)>& function) override;

    const std::vector<QxRefPtr<QxRenderNode>>& getItems() const { return mItems; }

private:
    std::vector<QxRefPtr<QxRenderNode>> mItems;
};
