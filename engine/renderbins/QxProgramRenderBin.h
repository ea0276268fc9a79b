#pragma once

#include "foundation/QxRefPtr.h"
#include "renderbins/QxRenderBin.h"

#include <cstddef>
#include <vector>

class QxGraphicsProgram;
class QxMaterialState;

// The bin that groups its visuals by graphics program, then by material state, so that consecutive draws
// change as little renderer state as possible. The viewer's "scene" bin is of this type ("program"). Keys
// are taken from the first pass of the first render batch when the cull adds a visual and compared as
// addresses when the bin sorts, at every draw and forEach: the order between groups is arbitrary
// but stable while the objects live, and items with equal keys come out in no particular order. reset()
// keeps the storage. Main thread only.
class QxProgramRenderBin : public QxRenderBin
{
public:
    // The creator the viewer registers under the type name "program".
    static QxRenderBin* create();

    QxProgramRenderBin();
    ~QxProgramRenderBin() override;

    // The camera is not used. A visual without a model, a first batch or a technique has null keys.
    void add(QxRenderNode* visual, const QxRenderCamera* camera) override;
    void reset() override;
    void draw(QxDrawList& drawList) override;
    void forEach(const std::function<void(QxRenderNode&)>& function) override;

    struct QxRenderBinItem
    {
        QxRefPtr<QxRenderNode> mVisual;
        // Identities only: never dereferenced.
        const QxGraphicsProgram* mProgram;
        const QxMaterialState* mMaterial;
        // The place in the cull's order: a tie between equal states, so that the sort is stable without
        // the buffer a stable sort takes from the heap every frame.
        std::size_t mOrder;
    };
    // In the order of the last sort (or of the cull, before any).
    const std::vector<QxRenderBinItem>& getItems() const { return mItems; }

private:
    void sort();

    std::vector<QxRenderBinItem> mItems;
};
