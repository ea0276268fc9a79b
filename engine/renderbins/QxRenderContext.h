#pragma once

#include "foundation/QxRefPtr.h"

class QxRenderBin;

// The renderer's data on one node: the render bin that the node's subtree is drawn in (a node without one
// inherits its ancestors'), and a reference the renderer keeps with it. Both start empty.
class QxRenderContext : public QxRefCounted
{
public:
    QxRenderContext();
    ~QxRenderContext() override;

    QxRenderBin* getRenderBin() const { return mRenderBin.get(); }
    void setRenderBin(QxRenderBin* bin);
    QxRefCounted* getRendererData() const { return mRendererData.get(); }
    void setRendererData(QxRefCounted* data);

private:
    QxRefPtr<QxRefCounted> mRendererData;
    QxRefPtr<QxRenderBin> mRenderBin;
};
